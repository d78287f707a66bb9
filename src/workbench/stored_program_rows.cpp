// Lookups and versioned writes of p_object rows.
#include "workbench/stored_program_rows.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "platform/fb/query.h"
#include "platform/rtl/text_trim.h"
#include "platform/user_error.h"

// Looks up a p_object row by name without regard to case, and writes program text either as a new
// row whose flag is "1" or as an update that counts the stored flag up by one. The update matches
// the exact stored name, so a caller first calls FindStoredProgramRow and passes that row on.
// NextProgramFlag turns the flag text into the next number, and that number is what marks each new
// version of the row.
StoredProgramRow FindStoredProgramRow(fb::Connection* connection, const std::string& name) {
    fb::Query query(connection,
                    "select obj_name, flag from p_object where lower(obj_name) = lower(:obj_name)");
    query.params().byName("obj_name").setValue(fb::Value::text(name));
    const fb::ResultSet rows = query.open();
    // No row: the default StoredProgramRow has found false and an empty name and flag.
    if (rows.rows.empty()) return {};
    const auto& row = rows.rows.front();
    // A null flag becomes the empty string, which NextProgramFlag counts as 0, so the first update
    // writes "1".
    return {true, row.at(0).toText(), row.at(1).isNull() ? "" : row.at(1).toText()};
}

std::string NextProgramFlag(const std::string& flag) {
    const std::string_view digits = rtl::trimBlanks(flag);
    std::int64_t value = 0;
    // Empty text after trimming leaves value at 0, so the result is "1".
    if (!digits.empty()) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars must use up every character: "12a" stops before 'a' and is refused, and a
        // number beyond int64 sets result_out_of_range, which is refused as well.
        if (error != std::errc() || end != digits.data() + digits.size())
            throw UserError("'" + flag + "' is not a valid integer value");
    }
    return std::to_string(value + 1);
}

void InsertStoredProgram(fb::Connection* connection, const std::string& name,
                         const std::string& data) {
    fb::Query insert(connection,
                     "insert into p_object (obj_name, data, flag) values (:obj_name, :data, '1')");
    insert.params().byName("obj_name").setValue(fb::Value::text(name));
    insert.params().byName("data").setValue(fb::Value::text(data));
    insert.execute();
}

void UpdateStoredProgram(fb::Connection* connection, const StoredProgramRow& row,
                         const std::string& data) {
    fb::Query update(connection,
                     "update p_object set data = :data, flag = :flag where obj_name = :obj_name");
    update.params().byName("data").setValue(fb::Value::text(data));
    update.params().byName("flag").setValue(fb::Value::text(NextProgramFlag(row.flag)));
    // The stored spelling from the lookup is used because this comparison, unlike the lookup's,
    // keeps case.
    update.params().byName("obj_name").setValue(fb::Value::text(row.name));
    update.execute();
}
