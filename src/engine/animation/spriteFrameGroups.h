#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// A sprite frame as the naming-pattern grouping sees it: an asset id and its display name.
struct SpriteFrameName {
    std::string id;
    std::string name;
};

/// Frames whose names share a prefix before a final number ("player_walk_0", "player_walk_1").
struct SpriteFrameGroup {
    /// The clip name the group suggests: the last word of the prefix, capitalised ("Walk").
    std::string name;
    /// The prefix without trailing separators, in lower case; frames with the same key belong together.
    std::string key;
    /// The frames in natural name order.
    std::vector<SpriteFrameName> frames;
};

/// Groups frames by the prefix of their names before a final run of digits (after dropping a file
/// extension; separators `_`, `-`, `.` and white space before the digits are ignored). Frames without such
/// a number or prefix, and groups of a single frame, are left out. Groups come sorted by name.
std::vector<SpriteFrameGroup> groupSpriteFramesByNamingPattern(const std::vector<SpriteFrameName>& frames);

/// Orders names the way a person reads them: digit runs compare as numbers (frame2 before frame10),
/// letters without regard to case or (Latin-1) accents. Negative, zero or positive like strcmp.
int compareNaturalNames(std::string_view a, std::string_view b);

/// The clip name a frame's name suggests: one trailing run of digits removed together with a single `_`
/// or `-` just before it, then trimmed ("walk_3" gives "walk"; "walk_0.png" keeps its whole name). Empty
/// when nothing is left.
std::string spriteClipNameFromFrame(std::string_view frameName);

} // namespace zantu
