// Shared parts of the transfer sources.
#include "transfer/transfer_source.h"

#include "platform/dataset/field_names.h"
#include "platform/rtl/float_text.h"

namespace transfer {

// Names are gathered, made distinct by the dataset rule, then written back by index, so each field
// keeps its blob and fixedChar flags.
void NameFieldsApart(std::vector<SourceField>& fields) {
    std::vector<std::string> names;
    for (const SourceField& field : fields) names.push_back(field.name);
    names = dataset::UniqueFieldNames(std::move(names));
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i].name = std::move(names[i]);
}

std::int64_t TransferSource::count(const std::string& sql) {
    std::unique_ptr<SourceRows> rows = select(sql);
    std::vector<fb::Value> row;
    // No row, an empty row or a null first value all give 0.
    if (!rows->next(row) || row.empty() || row.front().isNull()) return 0;
    const fb::Value& v = row.front();
    // An integer with no scale is taken as it is; any other value, such as a text "42", is read
    // from its text.
    if (v.kind() == fb::Value::Kind::Integer && v.scale() == 0) return v.integerDigits();
    return rtl::textToInt64(v.toText());
}

}  // namespace transfer
