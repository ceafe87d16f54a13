/*
 * Answers questions about a flat list of folder records that are linked into a tree by parent ids.
 * No tree is stored: each call works from the list it is given and skips null entries. The move
 * check builds on the descendant walk, the breadcrumb path on repeated id lookups, and the search
 * for a free name on the case-insensitive name comparison at the end. Parent links may form loops,
 * so both walks remember the ids they have met.
 */
#include "engine/assets/assetFolders.h"

#include "shared/utils/text.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zantu {
namespace {

// Lowers one code point by fixed offsets, range by range, and returns anything outside those
// ranges unchanged.
char32_t simpleLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') {
        return c + 32;
    }
    // U+00D7 (the multiplication sign) and the unassigned U+03A2 lie inside these ranges but are
    // not capitals, so they are left out.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 32;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    // Latin Extended-A pairs capitals and small letters as even and odd code points, with the run from
    // U+0139 to U+0148 and from U+0179 to U+017E shifted by one.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // U+0100 is even and outside the shifted runs, so it becomes U+0101; U+0139 is odd and
        // inside one, so it becomes U+013A. U+0178 breaks the pairing because its small letter
        // sits back in Latin-1 at U+00FF.
        if ((c % 2 == 1) == oddCapitals) {
            return c == 0x178 ? 0xFF : c + 1;
        }
    }
    return c;
}

// Two absent parents count as equal, since both mean the root; an absent parent never equals a
// named one.
bool sameParent(const AssetFolder& folder, const std::optional<std::string>& parentId) {
    if (!folder.parentId || !parentId) {
        return !folder.parentId && !parentId;
    }
    return *folder.parentId == *parentId;
}

} // namespace

const AssetFolder* findAssetFolder(std::span<const AssetFolderPtr> folders, std::string_view id) {
    for (const AssetFolderPtr& folder : folders) {
        if (folder && folder->id == id) {
            return folder.get();
        }
    }
    return nullptr;
}

// Indexes children by parent id, walks down from the start with a stack, then rescans the list so
// the result follows list order and not walk order. The views borrow from the folder records and
// from `id`, which must outlive the call.
std::vector<std::string> assetFolderDescendants(std::span<const AssetFolderPtr> folders, std::string_view id) {
    std::unordered_map<std::string_view, std::vector<std::string_view>> children;
    for (const AssetFolderPtr& folder : folders) {
        if (folder && folder->parentId) {
            children[*folder->parentId].push_back(folder->id);
        }
    }
    std::unordered_set<std::string_view> found;
    std::vector<std::string_view> pending = {id};
    while (!pending.empty()) {
        const std::string_view current = pending.back();
        pending.pop_back();
        const auto it = children.find(current);
        if (it == children.end()) {
            continue;
        }
        for (const std::string_view child : it->second) {
            // The first test keeps the start folder out of its own result when a loop leads back
            // to it. The insert succeeds once per id, so no id is queued twice and the walk ends.
            if (child != id && found.insert(child).second) {
                pending.push_back(child);
            }
        }
    }
    std::vector<std::string> result;
    for (const AssetFolderPtr& folder : folders) {
        if (folder && found.count(folder->id) > 0) {
            result.push_back(folder->id);
            found.erase(folder->id); // a duplicated id is listed once
        }
    }
    return result;
}

bool canMoveAssetFolder(std::span<const AssetFolderPtr> folders, std::string_view id,
                        const std::optional<std::string>& newParentId) {
    if (!newParentId) {
        return true;
    }
    if (*newParentId == id) {
        return false;
    }
    // With a > b > c, the descendants of a are b and c, so moving a under c is refused: it would
    // cut the three off from the root in a loop.
    const std::vector<std::string> descendants = assetFolderDescendants(folders, id);
    return std::find(descendants.begin(), descendants.end(), *newParentId) == descendants.end();
}

std::string uniqueAssetFolderName(std::span<const AssetFolderPtr> folders, const std::optional<std::string>& parentId,
                                  std::string_view desired, std::optional<std::string_view> exceptId) {
    std::string base = trimText(desired);
    if (base.empty()) {
        base = kDefaultAssetFolderName;
    }
    const auto taken = [&](std::string_view candidate) {
        return std::any_of(folders.begin(), folders.end(), [&](const AssetFolderPtr& folder) {
            // `exceptId` leaves out the folder being renamed, so it can keep its own name without
            // gaining a number.
            return folder && (!exceptId || folder->id != *exceptId) && sameParent(*folder, parentId) &&
                   sameFolderName(folder->name, candidate);
        });
    };
    if (!taken(base)) {
        return base;
    }
    // At most one candidate per sibling can be taken, so this ends within folders.size() + 2 tries.
    for (std::size_t n = 2;; ++n) {
        // The number is added to the whole base, so a taken "Hero 2" is followed by "Hero 2 2",
        // not "Hero 3".
        std::string candidate = base + " " + std::to_string(n);
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

std::vector<const AssetFolder*> assetFolderBreadcrumbs(std::span<const AssetFolderPtr> folders, std::string_view id) {
    std::vector<const AssetFolder*> chain;
    std::unordered_set<std::string_view> seen;
    const AssetFolder* current = findAssetFolder(folders, id);
    // If a and b are each other's parent, starting at a collects a, then b, and stops when a comes
    // up again; the reversal gives b, a.
    while (current != nullptr && seen.insert(current->id).second) {
        chain.push_back(current);
        current = current->parentId ? findAssetFolder(folders, *current->parentId) : nullptr;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

bool sameFolderName(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (simpleLower(nextCodePoint(a, i)) != simpleLower(nextCodePoint(b, j))) {
            return false;
        }
    }
    // Both names must be used up, or "Hero" would equal "Hero 2".
    return i == a.size() && j == b.size();
}

} // namespace zantu
