// The donation dialog's enciphered data, shipped inside the program in place of the raw-data
// resources of an executable.
#pragma once

#include <optional>
#include <string_view>

// The donation text in the hex-text cipher (DecodeHexText with the default key).
std::string_view SupportTextHex();
// The key of the pictures in the hex-text cipher (DecodeHexText with the default key).
std::string_view SupportKeyHex();
// The enciphered bytes of the raw-data resource "image1" or "image2"; nothing for any other
// name.
std::optional<std::string_view> SupportResource(std::string_view name);
