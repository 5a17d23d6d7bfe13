// The meshes' tests: whether the triangles round every vertex make one fan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace mesh_fans {

// For each vertex, each triangle's next corner -> the one after it.
using Links = std::map<uint32_t, std::map<uint32_t, uint32_t>>;

// A vertex whose triangles, walked from one neighbour to the next, do not
// close in a single cycle through all of them; none when every vertex's do.
inline std::optional<uint32_t> splitFan(const Links& links) {
    for (const auto& [vertex, link] : links) {
        std::size_t walked = 0;
        uint32_t at = link.begin()->first;
        do {
            at = link.at(at);
            ++walked;
        } while (at != link.begin()->first && walked <= link.size());
        if (walked != link.size()) return vertex;
    }
    return std::nullopt;
}

}  // namespace mesh_fans
