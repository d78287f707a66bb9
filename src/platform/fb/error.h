// Errors raised by the Firebird access layer.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/user_error.h"

namespace fb {

// A database error: what() is the text the engine formatted from its status vector;
// the codes stay beside it so callers branch on them, never on the text.
class Error : public UserError {
public:
    explicit Error(const std::string& text, long gdsCode = 0, int sqlCode = 0,
                   std::string sqlState = {})
        : UserError(text), m_gdsCode(gdsCode), m_sqlCode(sqlCode),
          m_sqlState(std::move(sqlState)) {}

    long gdsCode() const { return m_gdsCode; }
    int sqlCode() const { return m_sqlCode; }
    const std::string& sqlState() const { return m_sqlState; }

private:
    long m_gdsCode;
    int m_sqlCode;
    std::string m_sqlState;
};

}  // namespace fb
