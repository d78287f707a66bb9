// The word lists of the dialects the workbench never selects (kept so every dialect still
// highlights).
#pragma once

#include <string_view>

#include "workbench/sqledit/keyword_lists.h"

// Every dialect but sqlStandard, sqlInterbase6 and sqlMSSQL2K; sqlMSSQL7 only its data types.
std::string_view OtherDialectKeywordList(TSQLDialect dialect, TtkTokenKind kind);
