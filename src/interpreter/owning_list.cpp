// Releasing, reusing and sweeping the slots of owning lists.
#include "interpreter/owning_list.h"

#include "interpreter/fun_rec.h"

bool OwningListBase::ownerIsCompiled() const {
    return m_owner && m_owner->registry_entry && m_owner->registry_entry->compiled;
}

void OwningListBase::releaseSlot(OwnedRecord* header, void* address) {
    unregister(header);
    if (!ownerIsCompiled()) return;
    try {
        m_reusable.push_back(address);
    } catch (...) {
        // Freeing must not fail: without room to note it, the slot waits for the sweep.
    }
}

void OwningListBase::sweep() {
    // Move the entries out first: a destructor may look at other records of the program.
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->header->registered) unregister(it->header);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->destroy(it->address);
    m_reusable = {};  // after the destructors, so no slot noted meanwhile outlives its memory
}

int OwningListBase::registeredCount() const {
    int count = 0;
    for (const Entry& e : m_entries) count += e.header->registered ? 1 : 0;
    return count;
}
