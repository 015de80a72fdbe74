// A structure-aware mutator for the fuzz targets whose inputs are model
// files: it parses the description, changes it as a model (numbers to the
// edges of their ranges, lists shortened, lengthened and emptied, ids made
// to point elsewhere or nowhere, members dropped, duplicated or added,
// strings emptied, made long or invalid UTF-8, faults injected on any
// operation) and writes it back, so that most inputs are models the reader
// takes and the producer's deeper code is reached. What is not JSON is left
// to libFuzzer's byte mutator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeffuzz {

// The input's layout: one selector byte the target reads for itself, then
// either one model file's text, or two joined by `separator`.
struct MutatorLayout {
    const char* separator = nullptr; // null: one file
};

std::size_t MutateModelInput(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                             unsigned seed, const MutatorLayout& layout);

// False when ZEF_FUZZ_BYTES is set: the targets then mutate bytes only (to
// compare the two mutators on the same target).
bool StructureAware();

} // namespace zeffuzz
