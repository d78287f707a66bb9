// Sweeping owning lists.
#include "interpreter/owning_list.h"

void OwningListBase::sweep() {
    // Move the entries out first: a destructor may look at other records of the program.
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->header->registered) unregister(it->header);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->destroy(it->address);
}

int OwningListBase::registeredCount() const {
    int count = 0;
    for (const Entry& e : m_entries) count += e.header->registered ? 1 : 0;
    return count;
}
