// Field definitions of result sets and the parameter list of statements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fb/value.h"

namespace fb {

enum class DataType : std::uint8_t {
    Unknown,
    String,     // VARCHAR
    FixedChar,  // CHAR
    Smallint,
    Integer,
    Bigint,
    Numeric,  // exact integer type with a negative scale
    Float,
    Double,
    Date,
    Time,
    DateTime,
    Boolean,
    Blob,  // binary blob
    Memo,  // text blob
};

struct FieldDef {
    std::string name;  // the column's alias as the statement names it
    DataType type = DataType::Unknown;
    int sqlType = 0;   // Firebird message type (SQL_VARYING, ...) without the null bit
    int subType = 0;   // blob sub-type, or 1/2 for NUMERIC/DECIMAL when the catalog says so
    int size = 0;      // characters for texts, bytes otherwise
    int precision = 0;
    int scale = 0;     // ≤ 0
    bool nullable = true;
    std::string relation;  // table of origin, empty for expressions
    std::string field;     // column of origin
    int charSet = 0;

    bool operator==(const FieldDef&) const = default;
};

enum class ParamDirection : std::uint8_t { Input, Output, InputOutput };

struct Param {
    std::string name;
    DataType dataType = DataType::Unknown;
    int size = 0;
    ParamDirection direction = ParamDirection::Input;
    Value value;
    bool assigned = false;  // false until a value (null included) is given

    void setValue(Value v) {
        value = std::move(v);
        assigned = true;
    }
    void setNull() { setValue(Value()); }
    void clear() {
        value = Value();
        assigned = false;
    }
    bool operator==(const Param&) const = default;
};

// Parameters in order of first appearance; names match without regard to ASCII case.
class Params {
public:
    int count() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    Param& operator[](int i) { return m_items.at(i); }
    const Param& operator[](int i) const { return m_items.at(i); }
    Param* find(const std::string& name);
    const Param* find(const std::string& name) const;
    int indexOf(const std::string& name) const;
    Param& byName(const std::string& name);  // throws fb::Error when absent
    Param& add(std::string name);
    void clear() { m_items.clear(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Param> m_items;
};

// Names of parameters, fields, tables and connection settings: A-Z and a-z match, every other
// byte only itself, whatever the locale.
bool sameNameNoCase(const std::string& a, const std::string& b);

}  // namespace fb
