// Names of the form [database.][owner.]object, as calls and registry lookups use them.
#pragma once

#include <string>

struct QualifiedName {
    std::string object;
    std::string owner;
    std::string database;
    bool operator==(const QualifiedName&) const = default;
};

// One point: owner.object; two: database.owner.object, a third point staying in the object.
// "[" and "]" are removed from every part; other characters stay as they are.
QualifiedName SplitQualifiedName(const std::string& text);
