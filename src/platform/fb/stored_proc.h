// A call of a database stored procedure with input and output parameters.
#pragma once

#include <memory>
#include <string>

#include "platform/fb/field_def.h"

namespace fb {

class Connection;

class StoredProc {
public:
    explicit StoredProc(Connection* connection = nullptr);
    ~StoredProc();
    StoredProc(const StoredProc&) = delete;
    StoredProc& operator=(const StoredProc&) = delete;

    Connection* connection() const;
    void setConnection(Connection* connection);

    // Reads the procedure's parameters from the catalog: inputs first, then outputs, each
    // in declared order, with their types. Throws fb::Error when there is no such procedure.
    void setProcedureName(const std::string& name);
    const std::string& procedureName() const;

    Params& params();

    // Binds the input parameters, runs the procedure and stores its outputs in the
    // output parameters.
    void execProc();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The data type of a column described by the catalog (RDB$FIELD_TYPE and its companions).
DataType dataTypeFromCatalog(int fieldType, int subType, int scale);

}  // namespace fb
