#include "brep/persistent_ids.h"
#include "producer/toolkit_codes.h"

#include <set>
#include <vector>

namespace ZEF {
namespace PROEUtil {

void AddItemPersistentIds(const xrchandle<KItem>& item, const xrchandle<KWModel>& model,
                          PersistentIdSetSet& sets) {
    if (!item || !model)
        return;
    PersistentIdSet set;
    BuildPersistentIdSet(item, model, item->GetItemType(), set);
    sets.Add(set);
}

namespace {

// One item being walked: its number, its derivation's entries and the next
// entry to look at. The walk keeps its own stack, so that a long chain of
// derivations cannot exhaust the thread's.
struct Step {
    std::int32_t number;
    xrchandle<KList> entries;
    std::int32_t next = 0;
    std::int32_t count = 0;
};

} // namespace

void BuildPersistentIdSet(const xrchandle<KItem>& item, const xrchandle<KWModel>& model,
                          std::int32_t kind, PersistentIdSet& set) {
    if (!item)
        return;
    std::set<std::int32_t> onPath;
    std::set<std::int32_t> walked;
    std::vector<Step> path;

    // Starts the walk of an item, or adds its number when it has nothing to
    // walk or closes a cycle.
    const auto enter = [&](const xrchandle<KItem>& at) {
        const std::int32_t n = at->GetId();
        if (onPath.count(n) != 0) {
            set.Add(n);
            return;
        }
        if (!walked.insert(n).second)
            return;
        xrchandle<KDerivation> derivation = model ? at->GetDerivation() : xrchandle<KDerivation>();
        xrchandle<KList> entries =
            derivation ? derivation->GetDerivationEntries() : xrchandle<KList>();
        const std::int32_t count = entries ? entries->GetCount() : 0;
        if (count < 1) {
            set.Add(n);
            return;
        }
        onPath.insert(n);
        path.push_back(Step{n, std::move(entries), 0, count});
    };

    enter(item);
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next >= step.count) {
            onPath.erase(step.number);
            path.pop_back();
            continue;
        }
        xrchandle<KDerivationEntry> entry =
            xrchandle_cast<KDerivationEntry>(step.entries->GetItem(step.next++));
        if (!entry)
            continue;
        const std::int32_t number = entry->GetId();
        const std::int32_t entryKind = entry->GetItemType();
        if (entryKind != kind) {
            set.Add(step.number);
            step.next = step.count;
            continue;
        }
        xrchandle<KItem> source;
        if (kind == PROECodes::kItemTypeFace)
            source = model->GetFaceItemById(number);
        else if (kind == PROECodes::kItemTypeEdge)
            source = model->GetEdgeItemById(number);
        if (source)
            enter(source);
    }
}

} // namespace PROEUtil
} // namespace ZEF
