// The interpreter's exception: what() is the exact text the user sees.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/user_error.h"

class InterpreterError : public UserError {
public:
    using UserError::UserError;
};
