// Errors of the in-memory dataset: misuse by the caller and rows an apply could not write.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/user_error.h"

namespace dataset {

class Error : public UserError {
public:
    using UserError::UserError;
};

// One row of an apply that the database refused: which change it was, the row's key as
// "NAME=value" texts and the columns it wrote, with the database's own text as the cause.
class ApplyError : public Error {
public:
    enum class Change { Insert, Update, Delete };
    ApplyError(Change change, std::vector<std::string> key, std::vector<std::string> columns,
               std::string cause);

    Change change() const { return m_change; }
    const std::vector<std::string>& key() const { return m_key; }
    const std::vector<std::string>& columns() const { return m_columns; }
    const std::string& cause() const { return m_cause; }

private:
    Change m_change;
    std::vector<std::string> m_key;
    std::vector<std::string> m_columns;
    std::string m_cause;
};

}  // namespace dataset
