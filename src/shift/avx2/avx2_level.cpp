// The code-point shift with AVX2, 32 bytes at a time, in two passes over the text.
//
// The check validates the UTF-8 with the nibble-lookup method of Keiser and Lemire ("Validating
// UTF-8 in less than one instruction per byte", 2021) and, on the same loads, compares every
// character with the few code-point bounds where the shift changes something (code_point_bounds.hpp):
// the bounds that make the image one byte longer give the exact output size by counting, those
// where the image leaves the scalar values give the range failure.
//
// The emitter adds the shift straight to the UTF-8 bytes of a block whose characters all keep their
// length, carrying between the six-bit digits of each character; a block of ASCII whose images
// take one or two bytes is widened through a shuffle table, and one of ASCII and two-byte
// characters whose images are all ASCII narrowed through another. The sum itself tells which
// characters change their length: their first bytes leave the bytes that begin characters of their
// length. In a block with a few such characters, only those go to the plain character-by-character
// code, and a block with more goes there whole.
//
// Only the functions marked ZEP_TARGET (target.hpp) use AVX2, so the rest of this file and the
// inline functions that it shares with others stay plain x86-64 code.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/code_point_shift.hpp"
#include "model/force_inline.hpp"
#include "shift/levels.hpp"
#include "shift/tables/code_point_bounds.hpp"
#include "shift/tables/emit_plan.hpp"

#if ZEP_SHIFT_AVX2
#include "shift/avx2/bounds.hpp"
#include "shift/avx2/bytes.hpp"
#include "shift/avx2/level_traits.hpp"
#include "shift/avx2/narrowing.hpp"
#include "shift/avx2/target.hpp"
#include "shift/avx2/utf8_errors.hpp"
#include "shift/vector_blocks.hpp"

namespace zep::avx2 {
namespace {

using namespace vector_blocks;

constexpr std::size_t block = Level::block;
// A block with at most this many characters that change length is done in place around them;
// with more, it goes to the plain code whole.
constexpr int few_changes = 6;

// What the check has found so far; value-initialised, nothing. It is kept apart from the checker's
// tables, which loops index, so that the compiler can hold it in registers across the blocks.
struct Findings {
    Utf8Faults<Level> utf8;
    __m256i out_of_range, sizes, total_size;
    int blocks_in_sizes, pairs_left;
};

class Checker {
public:
    ZEP_TARGET explicit Checker(std::int64_t delta)
        : growth_(growth_bounds(delta)), least_size_(bytes_of(static_cast<int>(1 + growth_.everywhere))) {
        const AsciiPart off_parts = ascii_part(moved_off_scalar_values(delta));
        const CodePointSet& off = off_parts.rest;
        off_ascii_ = off_parts.ascii_end != off_parts.ascii_low;
        off_ascii_low_ = bytes_of(off_parts.ascii_low);
        off_ascii_span_ = bytes_of(off_parts.ascii_end - off_parts.ascii_low);
        off_scalar_values_ = vector_set(off);
        ByteBound bounds[std::tuple_size_v<decltype(off.flips)> + std::tuple_size_v<decltype(growth_.bounds)>];
        std::size_t count = 0;
        for (std::size_t i = 0; i < off.count; ++i) bounds[count++] = byte_bound(off.flips[i]);
        for (std::size_t i = 0; i < growth_.count; ++i) {
            growth_vectors_[i] = vector_bound(growth_.bounds[i]);
            bounds[count++] = byte_bound(growth_.bounds[i]);
        }
        screen_ = screen_of(bounds, count);
        for (const Depth depth : {Depth::lead, Depth::pair, Depth::whole}) {
            off_reachable_[static_cast<std::size_t>(depth)] = reachable_at(off, bounds, count, depth);
        }
    }

    // One block at `at`, with lookahead bytes readable behind it; `lanes` marks the bytes that
    // belong to the text.
    ZEP_FORCE_INLINE ZEP_TARGET void step(const unsigned char* at, __m256i lanes, Findings& found) const {
        const __m256i input = load(at);
        found.utf8.add(input);
        const __m256i starts = _mm256_and_si256(starts_character(input), lanes);
        if (off_ascii_) {
            // Lanes at or above the span once off_ascii_low_ is taken away are those where the
            // maximum is the byte itself.
            const __m256i above_low = _mm256_sub_epi8(input, off_ascii_low_);
            const __m256i outside = _mm256_cmpeq_epi8(_mm256_max_epu8(above_low, off_ascii_span_), above_low);
            found.out_of_range = _mm256_or_si256(found.out_of_range, _mm256_andnot_si256(outside, starts));
        }
        CharacterBytes bytes{};
        switch (read_to_depth(screen_, at, input, bytes, found.pairs_left)) {
            case Depth::lead: measure<Depth::lead>(bytes, starts, found); break;
            case Depth::pair: measure<Depth::pair>(bytes, starts, found); break;
            case Depth::whole: measure<Depth::whole>(bytes, starts, found); break;
        }
        if (++found.blocks_in_sizes == blocks_per_sum) add_up_sizes(found);
    }

    ZEP_TARGET static Verdict verdict(Findings& found) {
        add_up_sizes(found);
        std::uint64_t parts[4];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(parts), found.total_size);
        return verdict_of(found.utf8, Level::any(found.out_of_range),
                          static_cast<std::size_t>(parts[0] + parts[1] + parts[2] + parts[3]));
    }

private:
    GrowthBounds growth_;
    // The ASCII characters that the shift moves off the scalar values, as bytes from off_ascii_low_
    // on, below it by less than off_ascii_span_; the others.
    bool off_ascii_ = false;
    __m256i off_ascii_low_, off_ascii_span_;
    VectorSet off_scalar_values_{};
    // Whether a block read to each depth can hold, in valid UTF-8, a character of the others.
    bool off_reachable_[3]{};
    VectorBound growth_vectors_[3]{};
    Screen screen_;
    __m256i least_size_;  // the bytes of the image of a character that reaches no listed bound

    // Each lane counts the output bytes of the character that starts in it; a character moved off
    // the scalar values is remembered.
    template <Depth depth>
    ZEP_FORCE_INLINE ZEP_TARGET void measure(const CharacterBytes& bytes, __m256i starts, Findings& found) const {
        __m256i size = _mm256_and_si256(starts, least_size_);
        for (std::size_t i = 0; i < growth_.count; ++i) {
            size = _mm256_sub_epi8(size, _mm256_and_si256(reaches_at<depth>(growth_vectors_[i], bytes), starts));
        }
        found.sizes = _mm256_add_epi8(found.sizes, size);
        if (off_reachable_[static_cast<std::size_t>(depth)]) {
            found.out_of_range = _mm256_or_si256(
                found.out_of_range, _mm256_and_si256(members_at<depth>(off_scalar_values_, bytes), starts));
        }
    }

    // A character's image takes at most four bytes: a lane is summed up before it overflows.
    static constexpr int blocks_per_sum = 255 / 4;
    ZEP_TARGET static void add_up_sizes(Findings& found) {
        found.total_size = _mm256_add_epi64(found.total_size, _mm256_sad_epu8(found.sizes, _mm256_setzero_si256()));
        found.sizes = _mm256_setzero_si256();
        found.blocks_in_sizes = 0;
    }
};

// Output index lists that widen eight ASCII images to one or two bytes each: for bit i of the
// index set, image i takes both bytes of its 16-bit lane, otherwise only the first.
constexpr auto widening = [] {
    std::array<std::array<unsigned char, 16>, 256> table{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            table[mask][n++] = static_cast<unsigned char>(2 * i);
            if (mask >> i & 1) table[mask][n++] = static_cast<unsigned char>(2 * i + 1);
        }
        for (; n < 16; ++n) table[mask][n] = 0x80;
    }
    return table;
}();

// A block with the shift added in place, and the first bytes of the characters that this leaves
// wrong because they change their length.
struct Moved {
    __m256i bytes, resized;
};

class Emitter {
public:
    ZEP_TARGET explicit Emitter(std::int64_t delta) : delta_(delta), plan_(emit_plan(delta)) {
        // The bounds are compared as signed bytes, with their top bits flipped.
        first_low_ = _mm256_xor_si256(broadcast(plan_.first_low), bytes_of(0x80));
        first_high_ = _mm256_xor_si256(broadcast(plan_.first_high), bytes_of(0x80));
        least_second_ = broadcast(plan_.least_second);
        lowest_ = bytes_of(plan_.lowest);
        single_top_ = bytes_of(plan_.single_top);
        double_top_ = bytes_of(plan_.double_top);
        byte_delta_ = bytes_of(static_cast<int>(delta & 0xFF));
        word_delta_ = _mm_set1_epi16(static_cast<short>(plan_.double_fits ? delta : 0));
        narrow_lead_ = flipped(plan_.narrow_lead);
        narrow_second_ = flipped(plan_.narrow_second);
        lead_digits_ = broadcast(plan_.lead_digits);
        continuation_digits_ = broadcast(plan_.continuation_digits);
    }

    ZEP_TARGET void run(std::string_view text, ByteSink& sink) const {
        constexpr std::size_t chunk_size = 64 * block;
        // A chunk's last block may start just before its end, and the plain code may then take the
        // last bytes of the text; a byte grows to at most four.
        constexpr std::size_t most_read = chunk_size + 2 * (block + lookahead);
        static_assert(most_read * 4 <= ByteSink::largest_reservation);
        const auto* at = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* const end = at + text.size();
        // The last chunk's blocks of ASCII that stayed one byte a character, and those widened.
        int plain = 0, reshaped = 0;
        while (at < end) {
            char* out = sink.reserve(std::min(most_read, static_cast<std::size_t>(end - at)) * 4);
            const unsigned char* const chunk_end = at + std::min(chunk_size, static_cast<std::size_t>(end - at));
            const bool widen_all = widen_every_block(plan_, plain, reshaped);
            plain = reshaped = 0;
            // The last block wrote one byte per byte and may have left its last character open.
            bool open = false;
            // Blocks do not stop at the end of the chunk, so that the plain code is left only the
            // last bytes of the text.
            while (at < chunk_end && end - at >= static_cast<std::ptrdiff_t>(block + lookahead)) {
                _mm_prefetch(reinterpret_cast<const char*>(at + prefetch_distance), _MM_HINT_T0);
                const __m256i input = load(at);
                if (bits_of(input) == 0) {
                    if (widen_all && within(input, double_top_)) {
                        // Counted without a branch on it.
                        const bool stays = within(input, single_top_);
                        plain += stays, reshaped += !stays;
                        out = widen(at, out);
                        at += block, open = false;
                        continue;
                    }
                    if (plan_.single && within(input, single_top_)) {
                        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_add_epi8(input, byte_delta_));
                        at += block, out += block, open = false;
                        ++plain;
                        continue;
                    }
                    if (plan_.double_fits && within(input, double_top_)) {
                        out = widen(at, out);
                        at += block, open = false;
                        ++reshaped;
                        continue;
                    }
                }
                if (plan_.narrow && narrow(at, input, open, out)) {
                    open = false;
                    continue;
                }
                const Moved moved = add_in_place(at, input);
                const std::uint32_t changed = bits_of(moved.resized);
                if (changed == 0) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), moved.bytes);
                    at += block, out += block, open = true;
                    continue;
                }
                if (count_of(changed) <= few_changes) {
                    out = emit_around<Level>(at, moved.bytes, changed, end, delta_, open, out);
                    continue;
                }
                const unsigned char* const stop = at + block;
                if (open) back_to_character_start(at, out);
                at = emit_characters(at, stop, end, delta_, out);
                open = false;
            }
            // A character left open is written again whole, within the room of this chunk.
            if (open) {
                back_to_character_start(at, out);
                at = emit_characters(at, at + 1, end, delta_, out);
            }
            if (end - at < static_cast<std::ptrdiff_t>(block + lookahead))
                at = emit_characters(at, end, end, delta_, out);
            sink.commit(out);
        }
    }

private:
    // A block of ASCII and two-byte characters whose images are all ASCII, that does not start
    // inside a character open from the last block: written one byte per character, and `at`
    // moved past its last character. False, and nothing done, for any other block.
    ZEP_TARGET bool narrow(const unsigned char*& at, __m256i input, bool open, char*& out) const {
        const __m256i beyond = _mm256_subs_epu8(input, bytes_of(0xDF));
        if (!_mm256_testz_si256(beyond, beyond) || (open && (at[0] & 0xC0) == 0x80)) return false;
        const __m256i next = load(at + 1);
        const __m256i flipped_input = _mm256_xor_si256(input, bytes_of(0x80));
        const __m256i flipped_next = _mm256_xor_si256(next, bytes_of(0x80));
        const __m256i stays_wide = _mm256_or_si256(_mm256_cmpgt_epi8(flipped_input, narrow_lead_),
                                                   _mm256_and_si256(_mm256_cmpeq_epi8(flipped_input, narrow_lead_),
                                                                    _mm256_cmpgt_epi8(flipped_next, narrow_second_)));
        if (!_mm256_testz_si256(stays_wide, stays_wide)) return false;
        const std::uint32_t starts = bits_of(starts_character(input));
        out = squeeze(ascii_images(input, next, byte_delta_), starts, out);
        // A lead byte in the last lane takes its second byte from the next block.
        at += block + ((starts & bits_of(input)) >> 31);
        return true;
    }

    // Every byte of an ASCII block in [lowest, top].
    ZEP_TARGET bool within(__m256i input, __m256i top) const {
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi8(lowest_, input), _mm256_cmpgt_epi8(input, top));
        return _mm256_testz_si256(outside, outside) != 0;
    }

    // Eight bytes at a time: each image as one byte or as a two-byte form, then packed.
    ZEP_TARGET char* widen(const unsigned char* at, char* out) const {
        for (std::size_t i = 0; i < block; i += 8) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + i));
            const __m128i image = _mm_add_epi16(_mm_cvtepu8_epi16(bytes), word_delta_);
            const __m128i two = _mm_cmpgt_epi16(image, _mm_set1_epi16(0x7F));
            const __m128i lead = _mm_or_si128(_mm_srli_epi16(image, 6), _mm_set1_epi16(0xC0));
            const __m128i trail = _mm_or_si128(_mm_and_si128(image, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
            const __m128i pair = _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
            const __m128i forms = _mm_blendv_epi8(image, pair, two);
            const auto mask = static_cast<std::size_t>(_mm_movemask_epi8(_mm_packs_epi16(two, _mm_setzero_si128())));
            const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(widening[mask].data()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(forms, order));
            out += 8 + _mm_popcnt_u32(static_cast<unsigned>(mask));
        }
        return out;
    }

    // The block with the shift added to every character in place. A continuation byte adds its
    // digit and the carry from the byte after it within the character; the carry runs through at
    // most three bytes, and through only two where no four-byte character starts in the block.
    ZEP_TARGET Moved add_in_place(const unsigned char* at, __m256i input) const {
        const __m256i four_byte_leads = _mm256_subs_epu8(input, bytes_of(0xEF));
        return _mm256_testz_si256(four_byte_leads, four_byte_leads) ? add_in_place<false>(at, input)
                                                                    : add_in_place<true>(at, input);
    }

    template <bool four_byte_leads>
    ZEP_FORCE_INLINE ZEP_TARGET Moved add_in_place(const unsigned char* at, __m256i input) const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i next1 = load(at + 1), next2 = load(at + 2);
        const __m256i c0 = continues_character(input);
        const __m256i c1 = continues_character(next1);
        const __m256i c2 = continues_character(next2);
        const __m256i c12 = _mm256_and_si256(c1, c2);
        const __m256i payload = bytes_of(0x3F);
        const __m256i full = bytes_of(63);
        // Distances from the end of the character (masks count as -1).
        __m256i distance0 = _mm256_sub_epi8(_mm256_sub_epi8(zero, c1), c12);
        __m256i distance1 = _mm256_sub_epi8(zero, c2);
        __m256i distance2 = zero;
        // Only a four-byte character has a fourth byte to carry from.
        __m256i carry3 = zero;
        if constexpr (four_byte_leads) {
            const __m256i next3 = load(at + 3);
            const __m256i c3 = continues_character(next3);
            distance0 = _mm256_sub_epi8(distance0, _mm256_and_si256(c12, c3));
            distance1 = _mm256_sub_epi8(distance1, _mm256_and_si256(c2, c3));
            distance2 = _mm256_sub_epi8(zero, c3);
            const __m256i sum3 =
                _mm256_add_epi8(_mm256_and_si256(next3, payload), _mm256_shuffle_epi8(continuation_digits_, zero));
            carry3 = _mm256_and_si256(c3, _mm256_cmpgt_epi8(sum3, full));
        }
        const __m256i sum1 =
            _mm256_add_epi8(_mm256_and_si256(next1, payload), _mm256_shuffle_epi8(continuation_digits_, distance1));
        const __m256i sum2 =
            _mm256_add_epi8(_mm256_and_si256(next2, payload), _mm256_shuffle_epi8(continuation_digits_, distance2));
        const __m256i carry2 = _mm256_and_si256(
            c2,
            _mm256_or_si256(_mm256_cmpgt_epi8(sum2, full), _mm256_and_si256(_mm256_cmpeq_epi8(sum2, full), carry3)));
        const __m256i carry1 = _mm256_and_si256(
            c1,
            _mm256_or_si256(_mm256_cmpgt_epi8(sum1, full), _mm256_and_si256(_mm256_cmpeq_epi8(sum1, full), carry2)));
        const __m256i index = _mm256_or_si256(distance0, _mm256_and_si256(c0, bytes_of(4)));
        const __m256i moved = _mm256_sub_epi8(_mm256_add_epi8(input, _mm256_shuffle_epi8(lead_digits_, index)), carry1);
        const __m256i continuation = _mm256_or_si256(_mm256_and_si256(moved, payload), bytes_of(0x80));
        const __m256i bytes = _mm256_blendv_epi8(moved, continuation, c0);
        // Which characters change length (see EmitPlan::first_low): signed compares, of the bytes
        // with their top bit flipped.
        const __m256i flipped = _mm256_xor_si256(moved, bytes_of(0x80));
        __m256i lowered = flipped;
        if (delta_ < 0) {
            const __m256i second = _mm256_and_si256(_mm256_sub_epi8(sum1, carry2), payload);
            lowered = _mm256_add_epi8(flipped, _mm256_cmpgt_epi8(_mm256_shuffle_epi8(least_second_, index), second));
        }
        const __m256i resized = _mm256_or_si256(_mm256_cmpgt_epi8(flipped, _mm256_shuffle_epi8(first_high_, index)),
                                                _mm256_cmpgt_epi8(_mm256_shuffle_epi8(first_low_, index), lowered));
        return {bytes, resized};
    }

    std::int64_t delta_;
    EmitPlan plan_;
    __m256i first_low_, first_high_, least_second_;
    __m256i narrow_lead_, narrow_second_;
    __m256i lowest_, single_top_, double_top_, byte_delta_;
    __m128i word_delta_;
    __m256i lead_digits_, continuation_digits_;
};

}  // namespace

ZEP_TARGET Verdict check_shift(std::string_view text, std::int64_t delta) {
    const Checker checker(delta);
    Findings found{};
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    const __m256i all = bytes_of(-1);
    for (; static_cast<std::size_t>(end - at) >= block + lookahead; at += block) {
        _mm_prefetch(reinterpret_cast<const char*>(at + prefetch_distance), _MM_HINT_T0);
        checker.step(at, all, found);
    }
    check_rest<Level>(checker, at, end, found);
    return Checker::verdict(found);
}

ZEP_TARGET void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink) {
    Emitter(delta).run(text, sink);
}

}  // namespace zep::avx2

#endif
