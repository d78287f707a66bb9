// Owning lists of a compiled program's records. Freeing a record only unregisters it and
// counts it gone; its memory stays until the program's sweep, so a link that a failed
// compile left behind still points at readable memory and is recognised as freed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Tuser_fun;

// The registration every record of a program carries.
struct OwnedRecord {
    Tuser_fun* owner = nullptr;
    bool registered = false;
};

class OwningListBase {
public:
    OwningListBase(Tuser_fun* owner, std::int32_t& counter) : m_owner(owner), m_counter(&counter) {}
    OwningListBase(const OwningListBase&) = delete;
    OwningListBase& operator=(const OwningListBase&) = delete;
    ~OwningListBase() { sweep(); }

    bool isRegistered(const OwnedRecord* record) const {
        return record && record->owner == m_owner && record->registered;
    }
    // Frees every record, still registered or not, from the last to the first.
    void sweep();
    int registeredCount() const;

protected:
    struct Entry {
        void* address;
        OwnedRecord* header;
        void (*destroy)(void*);
    };
    void unregister(OwnedRecord* header) {
        header->registered = false;
        --*m_counter;
    }
    Tuser_fun* m_owner;
    std::int32_t* m_counter;
    std::vector<Entry> m_entries;
};

template <typename T>
class OwningList : public OwningListBase {
public:
    using OwningListBase::OwningListBase;

    T* create() {
        auto record = std::make_unique<T>();
        OwnedRecord* header = record.get();
        header->owner = m_owner;
        header->registered = true;
        m_entries.push_back({record.get(), header, [](void* p) { delete static_cast<T*>(p); }});
        ++*m_counter;
        return record.release();
    }

    bool contains(const T* record) const { return isRegistered(record); }

    // Unregisters the record; false when it is absent or not registered in this list.
    bool release(T* record) {
        if (!isRegistered(record)) return false;
        unregister(record);
        return true;
    }
};
