/*
 * Keeps the producer's switches and a set of custom attribute names behind pointers that
 * constructors allocate and destructors free. An options object holds the same name set for its
 * whole life: CustomAttributeSet() hands out that set, so callers change its contents in place. A
 * pass copies the names when it begins, so later edits do not reach that pass's snapshot.
 */
#include "zef_proe/producer.h"

namespace ZEF {

// ---------------------------------------------------- PROECustomAttributeSet

PROECustomAttributeSet::PROECustomAttributeSet() : names_(new std::set<UTF8String>) {}

PROECustomAttributeSet::~PROECustomAttributeSet() {
    delete names_;
    names_ = nullptr;
}

void PROECustomAttributeSet::Add(const UTF8String& name) {
    names_->insert(name);
}

// Replaces the names instead of merging them: {A, B} cloned from {C} becomes {C}. A null argument
// or the set itself leaves the names as they are.
void PROECustomAttributeSet::Clone(PROECustomAttributeSet* other) {
    if (!other || other->names_ == names_)
        return;
    *names_ = *other->names_;
}

void PROECustomAttributeSet::Delete(const UTF8String& name) {
    names_->erase(name);
}

bool PROECustomAttributeSet::Find(const UTF8String& name) const {
    return names_->count(name) != 0;
}

bool PROECustomAttributeSet::IsEmpty() const {
    return names_->empty();
}

unsigned long PROECustomAttributeSet::Size() const {
    return static_cast<unsigned long>(static_cast<std::uint32_t>(names_->size()));
}

// ------------------------------------------------------- PROEProducerOptions

struct PROEProducerOptions::Block {
    // With default options, layers are wanted and both file outputs are off.
    bool wantLayer = true;
    bool produceFileForComponent = false;
    bool produceRefFileInfo = false;
    PROECustomAttributeSet* customAttributes = new PROECustomAttributeSet;
};

PROEProducerOptions::PROEProducerOptions() : block_(new Block) {}

PROEProducerOptions::~PROEProducerOptions() {
    // The name set goes first, because its only pointer lives in the block.
    delete block_->customAttributes;
    delete block_;
    block_ = nullptr;
}

bool PROEProducerOptions::WantLayer() const {
    return block_->wantLayer;
}
void PROEProducerOptions::SetWantLayer(bool value) {
    block_->wantLayer = value;
}
bool PROEProducerOptions::ProduceFileForComponent() const {
    return block_->produceFileForComponent;
}
void PROEProducerOptions::SetProduceFileForComponent(bool value) {
    block_->produceFileForComponent = value;
}
bool PROEProducerOptions::ProduceRefFileInfo() const {
    return block_->produceRefFileInfo;
}
void PROEProducerOptions::SetProduceRefFileInfo(bool value) {
    block_->produceRefFileInfo = value;
}
PROECustomAttributeSet* PROEProducerOptions::CustomAttributeSet() const {
    return block_->customAttributes;
}

} // namespace ZEF
