// Releasing, reusing and sweeping the slots of owning lists.
#include "interpreter/owning_list.h"

#include <algorithm>
#include <new>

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

void* OwningListBase::newSlot(const RecordType& type) {
    m_type = &type;
    constexpr int kFirstBlock = 16;
    constexpr int kLargestBlock = 1024;
    if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity) {
        const int capacity =
            m_blocks.empty() ? kFirstBlock : std::min(kLargestBlock, m_blocks.back().capacity * 2);
        m_blocks.reserve(m_blocks.size() + 1);  // so that nothing can fail past the allocation
        auto* storage = static_cast<std::byte*>(::operator new(
            m_type->size * static_cast<std::size_t>(capacity), std::align_val_t{m_type->alignment}));
        m_blocks.push_back({storage, 0, capacity});
    }
    Block& block = m_blocks.back();
    void* slot = block.storage + m_type->size * static_cast<std::size_t>(block.used);
    ++block.used;
    ++m_slotCount;
    return slot;
}

template <typename Visit>
void OwningListBase::forEachSlotBackward(const std::vector<Block>& blocks, Visit visit) const {
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        for (int i = block->used - 1; i >= 0; --i)
            visit(block->storage + m_type->size * static_cast<std::size_t>(i));
}

void OwningListBase::sweep() {
    if (!m_type) return;  // no record was ever made
    // Take the blocks out first: a destructor may look at other records of the program.
    std::vector<Block> blocks;
    blocks.swap(m_blocks);
    m_slotCount = 0;
    forEachSlotBackward(blocks, [this](void* slot) {
        if (OwnedRecord* header = m_type->header(slot); header->registered) unregister(header);
    });
    forEachSlotBackward(blocks, m_type->destroy);
    for (const Block& block : blocks)
        ::operator delete(block.storage, std::align_val_t{m_type->alignment});
    m_reusable = {};  // after the destructors, so no slot noted meanwhile outlives its memory
}

int OwningListBase::registeredCount() const {
    if (!m_type) return 0;
    int count = 0;
    forEachSlotBackward(m_blocks, [&](void* slot) { count += m_type->header(slot)->registered; });
    return count;
}
