// Stored-procedure calls: parameter discovery through the catalog and EXECUTE PROCEDURE.
#include "platform/fb/stored_proc.h"

#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/fb/field_type_code.h"
#include "platform/fb/identifier.h"
#include "platform/fb/query.h"

namespace fb {

namespace {

constexpr const char* kParametersSql =
    "select p.rdb$parameter_name, p.rdb$parameter_type, f.rdb$field_type, "
    "f.rdb$field_sub_type, f.rdb$field_scale, f.rdb$field_length, f.rdb$character_length "
    "from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
    "where p.rdb$procedure_name = :name and p.rdb$package_name is null "
    "order by p.rdb$parameter_type, p.rdb$parameter_number";

constexpr const char* kProcedureSql =
    "select count(*) from rdb$procedures where rdb$procedure_name = :name "
    "and rdb$package_name is null";

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int intOf(const Value& v) { return v.isNull() ? 0 : static_cast<int>(v.integerDigits()); }

}  // namespace

DataType dataTypeFromCatalog(int fieldType, int subType, int scale) {
    switch (fieldType) {
        case FieldTypeCode::Short:
            return scale < 0 ? DataType::Numeric : DataType::Smallint;
        case FieldTypeCode::Long:
            return scale < 0 ? DataType::Numeric : DataType::Integer;
        case FieldTypeCode::Int64:
            return scale < 0 ? DataType::Numeric : DataType::Bigint;
        case FieldTypeCode::Float:
            return DataType::Float;
        case FieldTypeCode::DFloat:
        case FieldTypeCode::Double:
            return scale < 0 ? DataType::Numeric : DataType::Double;
        case FieldTypeCode::Date:
            return DataType::Date;
        case FieldTypeCode::Time:
            return DataType::Time;
        case FieldTypeCode::Timestamp:
            return DataType::DateTime;
        case FieldTypeCode::Text:
            return DataType::FixedChar;
        case FieldTypeCode::Varying:
        case FieldTypeCode::Cstring:
            return DataType::String;
        case FieldTypeCode::Boolean:
            return DataType::Boolean;
        case FieldTypeCode::Blob:
            return subType == 1 ? DataType::Memo : DataType::Blob;
        default:
            return DataType::Unknown;
    }
}

struct StoredProc::Impl {
    Connection* connection = nullptr;
    std::string name;
    Params params;
    int inputCount = 0;
    std::unique_ptr<Query> call;
};

StoredProc::StoredProc(Connection* connection) : m_impl(std::make_unique<Impl>()) {
    m_impl->connection = connection;
}

StoredProc::~StoredProc() = default;

Connection* StoredProc::connection() const { return m_impl->connection; }

void StoredProc::setConnection(Connection* connection) {
    m_impl->connection = connection;
    m_impl->call.reset();
}

const std::string& StoredProc::procedureName() const { return m_impl->name; }
Params& StoredProc::params() { return m_impl->params; }

void StoredProc::setProcedureName(const std::string& name) {
    Query exists(m_impl->connection, kProcedureSql);
    exists.params().byName("name").setValue(Value::text(name));
    if (exists.open().rows.at(0).at(0).integerDigits() == 0)
        throw Error("Procedure " + name + " not found");

    Query catalog(m_impl->connection, kParametersSql);
    catalog.params().byName("name").setValue(Value::text(name));
    ResultSet rows = catalog.open();
    Params params;
    int inputs = 0;
    for (const Row& row : rows.rows) {
        Param& p = params.add(trimRight(row[0].text()));
        bool isInput = intOf(row[1]) == 0;
        inputs += isInput ? 1 : 0;
        p.direction = isInput ? ParamDirection::Input : ParamDirection::Output;
        p.dataType = dataTypeFromCatalog(intOf(row[2]), intOf(row[3]), intOf(row[4]));
        p.size = row[6].isNull() ? intOf(row[5]) : intOf(row[6]);
    }
    m_impl->name = name;
    m_impl->params = std::move(params);
    m_impl->inputCount = inputs;

    std::string sql =
        "execute procedure " + quoteIdentifier(name, m_impl->connection->dialect());
    for (int i = 0; i < inputs; ++i) sql += (i == 0 ? "(:p" : ", :p") + std::to_string(i);
    // Marker names are ordinals, so procedure parameter names never reach the SQL text.
    if (inputs > 0) sql += ")";
    m_impl->call = std::make_unique<Query>(m_impl->connection, sql);
}

void StoredProc::execProc() {
    if (!m_impl->call) throw Error("No stored procedure is set");
    Params& markers = m_impl->call->params();
    for (int i = 0; i < m_impl->inputCount; ++i) markers[i].value = m_impl->params[i].value;
    ResultSet result = m_impl->call->open();
    if (result.rows.empty()) return;
    const Row& row = result.rows.front();
    for (std::size_t i = 0; i < row.size(); ++i) {
        Param& out = m_impl->params[m_impl->inputCount + static_cast<int>(i)];
        out.setValue(row[i]);
    }
}

}  // namespace fb
