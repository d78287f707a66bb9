// The designer's combo entries and the catalog codes they stand for: trigger events and
// foreign-key rules.
#pragma once

#include <string>
#include <vector>

// The event combo's entries: the fourteen table events, or the five database events.
const std::vector<std::string>& TableTriggerEvents();
const std::vector<std::string>& DatabaseTriggerEvents();

// Catalog trigger-type code to its combo entry (codes 8192 to 8196 give the database events'
// entries); -1 for any other code.
int TriggerTypeToEvent(int code);
// Combo entry to code; with a table the table events, without one the database events; 0 for
// an entry out of range.
int EventToTriggerType(int entry, bool hasTable);
// The event part of a trigger's header for any code the catalog holds: the combo's text when
// the code has an entry, else the actions decoded from the code ("after update or insert");
// empty for a code that is no event.
std::string TriggerEventText(int code);

// The rule combos' entries: "不执行任何操作", "级联", "设置 Null", "设置默认值".
const std::vector<std::string>& ForeignKeyRuleEntries();
// Rule text to entry: 0 when it contains ACTION, 1 CASCADE, 3 DEFAULT, 2 NULL, else -1.
int RuleToIndex(const std::string& rule);
// Entry to rule text: "NO ACTION", "CASCADE", "SET NULL", "SET DEFAULT"; "RESTRICT" for -1.
std::string IndexToRule(int entry);
