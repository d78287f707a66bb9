// Owning lists of a compiled program's records. Freeing a record unregisters it and counts it
// gone; its slot stays allocated, and readable, until the program's sweep. A slot freed while
// the program is compiled is taken by the next record of its kind, so a run that makes and
// frees records call after call keeps a fixed number of slots.
//
// Why a stale link cannot mistake a reused slot for the record it pointed at: a compile that
// stops halfway leaves links to records it freed, and they are recognised as freed only because
// those slots stay unregistered. Slots freed while the program is not compiled (during a
// compile, after a failed one, or in a program without a registry entry) are therefore never
// reused; the sweep before every compile frees them. Reused slots are those a run freed: call
// arguments, activation copies and their cursor nodes, which nothing links to once freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

struct Tuser_fun;

// The registration every record of a program carries.
struct OwnedRecord {
    Tuser_fun* owner = nullptr;
    bool registered = false;
};

class OwningListBase {
public:
    // How the list's untyped code reaches a record of its type.
    struct RecordType {
        std::size_t size;
        std::size_t alignment;
        OwnedRecord* (*header)(void*);
        void (*destroy)(void*);
    };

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
    // Records allocated, registered or freed: what the list holds until the sweep.
    int slotCount() const { return m_slotCount; }

protected:
    void registerSlot(OwnedRecord* header) {
        header->owner = m_owner;
        header->registered = true;
        ++*m_counter;
    }
    void unregister(OwnedRecord* header) {
        header->registered = false;
        --*m_counter;
    }
    // Unregisters the record and, when the program is compiled, offers its slot for reuse.
    void releaseSlot(OwnedRecord* header, void* address);
    // A slot freed by a run, or null. Its record is left as it was freed until it is rebuilt.
    void* takeReusableSlot() {
        if (m_reusable.empty()) return nullptr;
        void* address = m_reusable.back();
        m_reusable.pop_back();
        return address;
    }
    // Raw room for one more record of the type, which the caller constructs there without
    // fail: from then on the sweep destroys it.
    void* newSlot(const RecordType& type);

private:
    // Records stand side by side in blocks that double in size: a large program's hundreds
    // of thousands of tokens cost their own size, without an allocation and a list entry each.
    struct Block {
        std::byte* storage;
        int used;
        int capacity;
    };
    bool ownerIsCompiled() const;
    template <typename Visit>
    void forEachSlotBackward(const std::vector<Block>& blocks, Visit visit) const;

    Tuser_fun* m_owner;
    std::int32_t* m_counter;
    const RecordType* m_type = nullptr;  // known from the first record on
    std::vector<Block> m_blocks;
    int m_slotCount = 0;
    std::vector<void*> m_reusable;  // addresses of freed slots, most recently freed last
};

template <typename T>
class OwningList : public OwningListBase {
public:
    using OwningListBase::OwningListBase;

    T* create() {
        // A slot is rebuilt in place: a constructor that threw would leave a destroyed record
        // for the sweep to delete again.
        static_assert(std::is_nothrow_default_constructible_v<T>);
        T* record = static_cast<T*>(takeReusableSlot());
        if (record) {
            std::destroy_at(record);
            std::construct_at(record);
        } else {
            record = std::construct_at(static_cast<T*>(newSlot(kType)));
        }
        registerSlot(record);
        return record;
    }

    bool contains(const T* record) const { return isRegistered(record); }

    // Unregisters the record; false when it is absent or not registered in this list. The
    // record stays readable: its free routine still follows its links.
    bool release(T* record) {
        if (!isRegistered(record)) return false;
        releaseSlot(record, record);
        return true;
    }

private:
    static constexpr RecordType kType{
        sizeof(T), alignof(T),
        [](void* p) -> OwnedRecord* { return static_cast<T*>(p); },
        [](void* p) { std::destroy_at(static_cast<T*>(p)); }};
};
