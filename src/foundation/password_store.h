// Registered databases' passwords as the master table stores them: enciphered with a key that
// only the user can read.
#pragma once

#include <string>

#include "platform/user_error.h"

// The stored form is "enc1:" followed by the base64 (standard alphabet, padded) of a fresh
// 24-byte nonce and the libsodium secretbox of the password under the user's key. A stored
// value without that prefix is a password saved in the clear by an older version.
inline constexpr const char* kEncipheredPasswordPrefix = "enc1:";

// The key file cannot be made or read, or a stored password does not decipher under it.
class PasswordStoreError : public UserError {
public:
    using UserError::UserError;
};

// The stored form of a password; the key file is created on first use. An empty password
// stays empty, so "no password" reads the same in every version.
std::string EncipherPassword(const std::string& clear);
// The password from its stored form; a value without the prefix is returned as it stands.
// Throws PasswordStoreError when an enciphered value does not open under the key.
std::string DecipherPassword(const std::string& stored);
bool IsEncipheredPassword(const std::string& stored);

// $XDG_CONFIG_HOME/velmora/secret.key, or ~/.config/velmora/secret.key without that
// variable: 32 random bytes, mode 0600 in a folder of mode 0700. Read afresh on every call,
// so a test may point the variable elsewhere. A key that is not a regular file owned by the
// user, or that anyone else may read or write, is refused with a message saying what to do.
std::string PasswordKeyPath();
