// Compiled expressions as prefix texts for golden tests: "+(1,*(2,3))".
#pragma once

#include <string>

#include "interpreter/assign.h"
#include "interpreter/records.h"
#include "interpreter/vocabulary.h"
#include "tree_dump.h"

namespace test_dump {

inline std::string operatorName(int code) {
    switch (code) {
        case 12:
            return "not like";
        case 13:
            return "not in";
        case 14:
            return "is not";
        case 17:
            return "is";
        case 22:
            return ":=";
        case 24:
            return "none";
        case 34:
            return "goto";
        default:
            return OperatorText(code);
    }
}

std::string dumpValue(const Tvalue_rec* record);

// A literal as written: texts quoted, numbers and the rest by their display text.
inline std::string literalText(const Tdata_rec& value) {
    if (value.type_code == TypeCode::Null) return "null";
    if (value.type_code == TypeCode::Char || value.type_code == TypeCode::Varchar)
        return "'" + value.text + "'";
    return ValueToText(&value);
}

// An operand as the executor will take it: sub-select node "{kind}", subtree, variable name,
// then the value by its token kind: a type read from a type word (23) "type[length,scale]",
// a datepart word (32) its text, a literal (26) its text; an empty operand (24) "".
inline std::string dumpOperand(const Toperand& operand) {
    if (operand.sub_select) return "{" + tree_dump::kindName(operand.sub_select->kind) + "}";
    if (operand.subtree) return dumpValue(operand.subtree);
    if (operand.variable) return operand.variable->name;
    static const Tdata_rec absent;
    const Tdata_rec& value = operand.literal ? *operand.literal : absent;
    switch (value.token_kind) {
        case 24:
            return "";
        case 23:
            return TypeName(value.type_code) + "[" + std::to_string(value.length) + "," +
                   std::to_string(value.scale) + "]";
        case 32:
            return value.text;
        case 26:
            return literalText(value);
        default:
            return "?" + std::to_string(value.token_kind);
    }
}

// Leaves (variable 23, literal 26, type word 32) print their operand, a group "(...)"; calls
// their name and argument subtree ("name!(...)" for a procedure call); every other record its
// operator name and operands, with the cursor statements' record (24) as "none(cursor)".
inline std::string dumpValue(const Tvalue_rec* record) {
    if (!record) return "(none)";
    const int code = record->operator_code;
    if (code == 23 || code == 26 || code == 32) {
        std::string operand = dumpOperand(record->operands[0]);
        return code == 26 && record->operands[0].subtree ? "(" + operand + ")" : operand;
    }
    if (code == 28 || code == 33)
        return record->call_name + (code == 33 ? "!(" : "(") + dumpOperand(record->operands[1]) +
               ")";
    std::string text = operatorName(code) + "(";
    bool any = false;
    for (const Toperand& operand : record->operands) {
        std::string part = dumpOperand(operand);
        if (part.empty()) continue;
        text += (any ? "," : "") + part;
        any = true;
    }
    return text + ")";
}

}  // namespace test_dump
