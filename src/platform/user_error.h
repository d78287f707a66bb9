// The one base of every error the user is meant to read: a window catches UserError and shows
// what(); anything else (std::out_of_range, bad_alloc) is a fault of ours and is not turned
// into a message.
#pragma once

#include <stdexcept>
#include <string>

class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
