// The token kinds the SQL highlighter reports and the completion popup colours entries by.
#pragma once

#include <cstdint>

enum TtkTokenKind : std::uint8_t {
    tkComment,
    tkEvent,
    tkInclude,
    tkDatatype,
    tkDefaultPackage,
    tkException,
    tkFunction,
    tkProcedure,
    tkIdentifier,
    tkKey,
    tkNull,
    tkNumber,
    tkSpace,
    tkPLSQL,
    tkSQLPlus,
    tkString,
    tkSymbol,
    tkTableName,
    tkUnknown,
    tkVariable,
    tkConditionalComment,
    tkDelimitedIdentifier,
    tkNonReserved,
    tkPreprocessor,
};
