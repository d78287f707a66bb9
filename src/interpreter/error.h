// The interpreter's exception: what() is the exact text the user sees.
#pragma once

#include <stdexcept>
#include <string>

class InterpreterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
