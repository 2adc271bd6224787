// The code-point shift with AVX-512, 64 bytes at a time: the two passes of the AVX2 level
// (avx2_level.cpp), with the comparisons kept in mask registers and counted with popcnt,
// and with ASCII widened and narrowed by compressing the bytes of a vector (VBMI2) in place of
// shuffle tables.
//
// Only the functions marked ZEP_TARGET (target.hpp) use AVX-512, so the rest of this file and
// the inline functions that it shares with others stay plain x86-64 code.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "model/code_point_shift.hpp"
#include "model/force_inline.hpp"
#include "shift/levels.hpp"
#include "shift/tables/code_point_bounds.hpp"
#include "shift/tables/emit_plan.hpp"
#include "shift/tables/lead_byte_tables.hpp"

#if ZEP_SHIFT_AVX512
#include "shift/avx512/bounds.hpp"
#include "shift/avx512/bytes.hpp"
#include "shift/avx512/level_traits.hpp"
#include "shift/avx512/target.hpp"
#include "shift/avx512/utf8_errors.hpp"
#include "shift/vector_blocks.hpp"

namespace zep::ZEP_AVX512_NAMESPACE {
namespace {

using namespace vector_blocks;

constexpr std::size_t block = Level::block;
// A block with at most this many characters that change length is done in place around them;
// with more, it goes to the plain code whole.
constexpr int few_changes = 8;

// What the check has found so far; value-initialised, nothing. It is kept apart from the checker's
// tables, which loops index, so that the compiler can hold it in registers across the blocks:
// kept in the checker, it went through memory on every block, which bounded the loop by the
// latency of a store and a load.
struct Findings {
    Utf8Faults<Level> utf8;
    // The bounds of growth reached, each a byte more: in lanes of 64 bits, and by blocks read
    // whole.
    __m512i grown_sums;
    std::size_t grown, characters;
    Mask out_of_range;
    int pairs_left;  // blocks still to read to their second bytes (pair_run)
};

class Checker {
public:
    ZEP_TARGET explicit Checker(std::int64_t delta)
        : growth_(growth_bounds(delta)), least_size_(1 + growth_.everywhere) {
        const CodePointSet off = moved_off_scalar_values(delta);
        const LeadByteTables tables = lead_byte_tables(growth_, off);
        for (std::size_t i = 0; i < std::size(base_); ++i) base_[i] = load(tables.base.data() + i * block);
        growth_levels_ = tables.growth_levels;
        for (std::size_t i = 0; i < growth_levels_; ++i) growth_second_[i] = load(tables.growth_second[i].data());
        off_levels_ = tables.off_levels;
        for (std::size_t i = 0; i < off_levels_; ++i) off_second_[i] = load(tables.off_second[i].data());
        undecided_levels_ = tables.undecided_levels;
        for (std::size_t i = 0; i < undecided_levels_; ++i) {
            undecided_second_[i] = load(tables.undecided_second[i].data());
        }
        off_scalar_values_ = vector_set(off);
        for (std::size_t i = 0; i < growth_.count; ++i) growth_vectors_[i] = vector_bound(growth_.bounds[i]);
    }

    // One block at `at`, with lookahead bytes readable behind it; `lanes` marks the bytes that
    // belong to the text.
    ZEP_FORCE_INLINE ZEP_TARGET void step(const unsigned char* at, Mask lanes, Findings& found) const {
        const __m512i input = load(at);
        found.utf8.add(input);
        const Mask starts = starts_character(input) & lanes;
        found.characters += static_cast<std::size_t>(count_of(starts));
        // The entry of each byte: a lookup of seven bits in each half of the table.
        const __m512i base =
            _mm512_mask_blend_epi8(_mm512_movepi8_mask(input), _mm512_permutex2var_epi8(base_[0], input, base_[1]),
                                   _mm512_permutex2var_epi8(base_[2], input, base_[3]));
        __m512i grown = _mm512_maskz_mov_epi8(starts, _mm512_and_si512(base, bytes_of(growth_count)));
        Mask off = _mm512_movepi8_mask(base);
        // The threshold tables are looked up by the low six bits of a lead byte.
        const Mask leads = starts & _mm512_cmpge_epu8_mask(input, bytes_of(lowest_lead));
        if (found.pairs_left > 0) {
            --found.pairs_left;
        } else if ((_mm512_test_epi8_mask(base, bytes_of(second_decides)) & leads) != 0) {
            found.pairs_left = pair_run;
        } else {
            count(grown, off & starts, found);
            return;
        }
        const __m512i second = load(at + 1);
        Mask undecided = 0;
        for (std::size_t i = 0; i < undecided_levels_; ++i) {
            undecided |= _mm512_cmpeq_epi8_mask(second, lookup(undecided_second_[i], input));
        }
        if ((undecided & leads) != 0) {
            const Measured whole = measure_whole(at, input, second, starts);
            found.grown += whole.grown;
            found.out_of_range |= whole.off;
            return;
        }
        for (std::size_t i = 0; i < growth_levels_; ++i) {
            const Mask reached = leads & above(second, lookup(growth_second_[i], input));
            grown = _mm512_mask_add_epi8(grown, reached, grown, bytes_of(1));
        }
        for (std::size_t i = 0; i < off_levels_; ++i) {
            off ^= leads & above(second, lookup(off_second_[i], input));
        }
        count(grown, off & starts, found);
    }

    // A whole block of ASCII: every byte starts a character and ends it, so only a character that
    // the block before left open can be wrong, and each byte's entry is in the first half of the
    // table.
    ZEP_FORCE_INLINE ZEP_TARGET void step_ascii(__m512i input, Findings& found) const {
        found.utf8.add(input, utf8_left_open(found.utf8.previous));
        found.characters += block;
        const __m512i base = _mm512_permutex2var_epi8(base_[0], input, base_[1]);
        count(_mm512_and_si512(base, bytes_of(growth_count)), _mm512_movepi8_mask(base), found);
    }

    ZEP_TARGET Verdict verdict(const Findings& found) const {
        alignas(64) std::uint64_t sums[8];
        _mm512_store_si512(sums, found.grown_sums);
        std::size_t grown = found.grown;
        for (const std::uint64_t sum : sums) grown += static_cast<std::size_t>(sum);
        return verdict_of(found.utf8, found.out_of_range != 0, found.characters * least_size_ + grown);
    }

private:
    GrowthBounds growth_;
    std::size_t least_size_;  // the bytes of the image of a character that reaches no listed bound
    // The tables of lead_byte_tables.hpp, each of 64 bytes a vector.
    __m512i base_[4];
    std::size_t growth_levels_ = 0, off_levels_ = 0, undecided_levels_ = 0;
    __m512i growth_second_[std::tuple_size_v<decltype(LeadByteTables::growth_second)>];
    __m512i off_second_[std::tuple_size_v<decltype(LeadByteTables::off_second)>];
    __m512i undecided_second_[std::tuple_size_v<decltype(LeadByteTables::undecided_second)>];
    // The same bounds for the characters read whole.
    VectorSet off_scalar_values_{};
    VectorBound growth_vectors_[std::tuple_size_v<decltype(growth_.bounds)>]{};

    // Adds a block's count of growth bounds reached in each lane, and its characters moved off the
    // scalar values.
    ZEP_FORCE_INLINE ZEP_TARGET static void count(__m512i grown, Mask off, Findings& found) {
        found.grown_sums = _mm512_add_epi64(found.grown_sums, _mm512_sad_epu8(grown, _mm512_setzero_si512()));
        found.out_of_range |= off;
    }

    // The growth bounds that a block's characters reach, and its characters moved off the scalar
    // values.
    struct Measured {
        std::size_t grown;
        Mask off;
    };

    // A block with a character that its first two bytes leave undecided, compared on all its bytes.
    ZEP_TARGET Measured measure_whole(const unsigned char* at, __m512i input, __m512i second, Mask starts) const {
        const CharacterBytes bytes{{input, second, load(at + 2), load(at + 3)}};
        std::size_t grown = 0;
        for (std::size_t i = 0; i < growth_.count; ++i) {
            grown += static_cast<std::size_t>(count_of(reaches(growth_vectors_[i], bytes) & starts));
        }
        return {grown, members(off_scalar_values_, bytes) & starts};
    }
};

// A block with the shift added in place, and the first bytes of the characters that this leaves
// wrong because they change their length.
struct Moved {
    __m512i bytes;
    Mask resized;
};

class Emitter {
public:
    ZEP_TARGET explicit Emitter(std::int64_t delta) : delta_(delta), plan_(emit_plan(delta)) {
        first_low_ = table_of(plan_.first_low);
        first_high_ = table_of(plan_.first_high);
        least_second_ = table_of(plan_.least_second);
        lowest_ = bytes_of(plan_.lowest);
        single_top_ = bytes_of(plan_.single_top);
        single_span_ = bytes_of(plan_.single_top - plan_.lowest);
        double_span_ = bytes_of(plan_.double_top - plan_.lowest);
        double_top_ = bytes_of(plan_.double_top);
        byte_delta_ = bytes_of(static_cast<int>(delta & 0xFF));
        word_delta_ = _mm512_set1_epi16(static_cast<short>(plan_.double_fits ? delta : 0));
        narrow_lead_ = bytes_of(plan_.narrow_lead);
        narrow_second_ = bytes_of(plan_.narrow_second);
        lead_digits_ = table_of(plan_.lead_digits);
        continuation_digits_ = table_of(plan_.continuation_digits);
        continuation_digit0_ = bytes_of(plan_.continuation_digits[0]);
        // Every ASCII image takes one or two bytes (and word_delta_ is the move).
        grows_ascii_ = delta > 0 && plan_.double_top == 0x7F;
        shrinks_pairs_ = delta < 0;
    }

    ZEP_TARGET void run(std::string_view text, ByteSink& sink) const {
        constexpr std::size_t chunk_size = 32 * block;
        // A chunk's last block may start just before its end, and the plain code may then take the
        // last bytes of the text; a byte grows to at most four.
        constexpr std::size_t most_read = chunk_size + 2 * (block + lookahead);
        static_assert(most_read * 4 <= ByteSink::largest_reservation);
        const auto* at = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* const end = at + text.size();
        // The last chunk's blocks of ASCII that stayed one byte a character, and those widened or
        // narrowed.
        int plain = 0, reshaped = 0;
        while (at < end) {
            char* out = sink.reserve(std::min(most_read, static_cast<std::size_t>(end - at)) * 4);
            const unsigned char* const chunk_end = at + std::min(chunk_size, static_cast<std::size_t>(end - at));
            const bool widen_all = widen_every_block(plan_, plain, reshaped);
            const bool narrow_all = narrow_every_block(plan_, plain, reshaped);
            plain = reshaped = 0;
            // The last block wrote one byte per byte and may have left its last character open.
            bool open = false;
            // The last block (narrowed) wrote the character that its last lane starts whole, so
            // the byte at `at` is the rest of it: a narrowed block passes it over, as it starts
            // nothing, and any other block steps past it first. Moving `at` past it at once would
            // make every block's load wait for what the block before holds.
            bool written_ahead = false;
            // Blocks do not stop at the end of the chunk, so that the plain code is left only the
            // last bytes of the text.
            while (at < chunk_end && end - at >= static_cast<std::ptrdiff_t>(block + lookahead)) {
                _mm_prefetch(reinterpret_cast<const char*>(at + prefetch_distance), _MM_HINT_T0);
                const __m512i input = load(at);
                if (!narrow_all && _mm512_movepi8_mask(input) == 0) {
                    if (widen_all && within(input, double_top_)) {
                        out = widen_run(at, input, chunk_end, end, out, plain, reshaped);
                        open = false;
                        continue;
                    }
                    if (plan_.single && within(input, single_top_)) {
                        out = add_plain_run(at, input, chunk_end, end, out, plain);
                        open = false;
                        continue;
                    }
                    if (plan_.double_fits && within(input, double_top_)) {
                        out = widen(at, out);
                        at += block, open = false;
                        ++reshaped;
                        continue;
                    }
                }
                if (plan_.narrow && narrow(at, input, open, out, plain, reshaped, written_ahead)) {
                    open = false;
                    continue;
                }
                if (written_ahead) {
                    ++at, written_ahead = false;
                    continue;
                }
                const Moved moved = add_in_place(at, input);
                const Mask changed = moved.resized;
                if (changed == 0) {
                    _mm512_storeu_si512(out, moved.bytes);
                    at += block, out += block, open = true;
                    continue;
                }
                if (grows_ascii_ && (changed & _mm512_movepi8_mask(input)) == 0) {
                    out = grow_ascii(at, moved.bytes, changed, out);
                    at += block, open = true;
                    continue;
                }
                if (shrinks_pairs_ && (changed & ~two_byte_leads(input)) == 0 &&
                    ((changed << 1) & ~continues_character(input)) == 0) {
                    out = shrink_pairs(at, input, moved.bytes, changed, out);
                    open = true;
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
            at += written_ahead;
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
    // Every byte of an ASCII block in [lowest, top].
    ZEP_TARGET bool within(__m512i input, __m512i top) const {
        return (_mm512_cmplt_epi8_mask(input, lowest_) | _mm512_cmpgt_epi8_mask(input, top)) == 0;
    }

    // Every byte of a block in [lowest, lowest + span], for a span that ends at or below 0x7F: bytes
    // below the lowest wrap round to above the span, as do those above 0x7F.
    ZEP_FORCE_INLINE ZEP_TARGET bool within_span(__m512i input, __m512i span) const {
        return _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(input, lowest_), span) == 0;
    }

    // A run of blocks of ASCII that stays ASCII, as in English text, in a loop of its own: the
    // block at `at`, which is one, and those that follow it in the chunk. Moves `at` past them.
    ZEP_TARGET char* add_plain_run(const unsigned char*& at, __m512i input, const unsigned char* chunk_end,
                                   const unsigned char* end, char* out, int& plain) const {
        int blocks = 0;
        for (;;) {
            _mm512_storeu_si512(out, _mm512_add_epi8(input, byte_delta_));
            at += block, out += block, ++blocks;
            if (at >= chunk_end || end - at < static_cast<std::ptrdiff_t>(block + lookahead)) break;
            _mm_prefetch(reinterpret_cast<const char*>(at + prefetch_distance), _MM_HINT_T0);
            input = load(at);
            if (!within_span(input, single_span_)) break;
        }
        plain += blocks;
        return out;
    }

    // The same for blocks of ASCII whose images take one or two bytes, each widened whole: those
    // that stay one byte a character are counted as plain without a branch on it.
    ZEP_TARGET char* widen_run(const unsigned char*& at, __m512i input, const unsigned char* chunk_end,
                               const unsigned char* end, char* out, int& plain, int& reshaped) const {
        int blocks = 0, stayed = 0;
        for (;;) {
            stayed += within_span(input, single_span_);
            ++blocks;
            out = widen(at, out);
            at += block;
            if (at >= chunk_end || end - at < static_cast<std::ptrdiff_t>(block + lookahead)) break;
            _mm_prefetch(reinterpret_cast<const char*>(at + prefetch_distance), _MM_HINT_T0);
            input = load(at);
            if (!within_span(input, double_span_)) break;
        }
        plain += stayed;
        reshaped += blocks - stayed;
        return out;
    }

    // An ASCII block whose images take one or two bytes: 32 bytes at a time, each image as one
    // byte or as a two-byte form in a 16-bit lane, then the empty high bytes squeezed out.
    ZEP_TARGET char* widen(const unsigned char* at, char* out) const {
        for (std::size_t half = 0; half < block; half += block / 2) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + half));
            const __m512i image = _mm512_add_epi16(_mm512_cvtepu8_epi16(bytes), word_delta_);
            out = put_forms(image, image, _mm512_cmpgt_epi16_mask(image, _mm512_set1_epi16(0x7F)), out);
        }
        return out;
    }

    // Writes 32 lanes of 16 bits: where `two` is set, the two-byte form of the code point in
    // `image`; elsewhere the byte in `one`, whose high byte is 0. The empty high bytes are squeezed
    // out.
    ZEP_TARGET static char* put_forms(__m512i image, __m512i one, __mmask32 two, char* out) {
        const __m512i lead = _mm512_or_si512(_mm512_srli_epi16(image, 6), _mm512_set1_epi16(0xC0));
        const __m512i trail =
            _mm512_or_si512(_mm512_and_si512(image, _mm512_set1_epi16(0x3F)), _mm512_set1_epi16(0x80));
        const __m512i forms = _mm512_mask_blend_epi16(two, one, _mm512_or_si512(lead, _mm512_slli_epi16(trail, 8)));
        // Every low byte, and the high bytes of the two-byte forms (a trail byte, never 0).
        const Mask keep = _mm512_test_epi8_mask(forms, forms) | 0x5555555555555555;
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, forms));
        return out + count_of(keep);
    }

    // A block of ASCII and two-byte characters whose images are all ASCII, that does not start
    // inside a character open from the last block: written one byte per character, counted as
    // plain or reshaped, and `at` moved past it; a character that starts in its last lane is
    // written whole (`written_ahead`). A continuation byte at its start, the rest of such a
    // character, starts nothing and is passed over. False, and nothing done, for any other block.
    ZEP_TARGET bool narrow(const unsigned char*& at, __m512i input, bool open, char*& out, int& plain, int& reshaped,
                           bool& written_ahead) const {
        if (_mm512_cmpgt_epu8_mask(input, bytes_of(0xDF)) != 0 || (open && (at[0] & 0xC0) == 0x80)) return false;
        const __m512i next = load(at + 1);
        const Mask stays_wide =
            _mm512_cmpgt_epu8_mask(input, narrow_lead_) |
            (_mm512_cmpeq_epi8_mask(input, narrow_lead_) & _mm512_cmpgt_epu8_mask(next, narrow_second_));
        if (stays_wide != 0) return false;
        const Mask starts = starts_character(input);
        const Mask leads = _mm512_movepi8_mask(input) & starts;
        // Counted without a branch on it.
        plain += leads == 0, reshaped += leads != 0;
        // A two-byte character's low eight bits: the two low bits of its lead above the six of its
        // second byte. The 16-bit shift moves no bit across a byte, as the masked lead has two.
        const __m512i pair = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(input, bytes_of(0x03)), 6),
                                             _mm512_and_si512(next, bytes_of(0x3F)));
        const __m512i images = _mm512_add_epi8(_mm512_mask_blend_epi8(leads, input, pair), byte_delta_);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(starts, images));
        out += count_of(starts);
        // A lead byte in the last lane takes its second byte from the next block.
        written_ahead = (leads >> 63) != 0;
        at += block;
        return true;
    }

    // The block with the shift added to every character in place. A continuation byte adds its
    // digit and the carry from the byte after it within the character; the carry runs through at
    // most three bytes. The carries stay in the bytes of vectors: logic on mask registers is slow
    // on some processors (on one AMD machine this took 1.4 to 1.5 times as long with the carries as
    // masks).
    ZEP_TARGET Moved add_in_place(const unsigned char* at, __m512i input) const {
        const __m512i next1 = load(at + 1), next2 = load(at + 2), next3 = load(at + 3);
        const Mask c0 = continues_character(input);
        const Mask c1 = continues_character(next1);
        const Mask c2 = continues_character(next2);
        const Mask c3 = continues_character(next3);
        const __m512i one = bytes_of(1);
        // Distances from the end of the character.
        const __m512i distance2 = _mm512_maskz_mov_epi8(c3, one);
        const __m512i distance1 = _mm512_maskz_add_epi8(c2, one, distance2);
        const __m512i distance0 = _mm512_maskz_add_epi8(c1, one, distance1);
        const __m512i payload = bytes_of(0x3F);
        // Each sum is a six-bit digit and its carry, bit 6, which the byte before it adds; zero
        // where the byte continues no character, so that no carry leaves a character.
        const __m512i sum3 = _mm512_maskz_add_epi8(c3, _mm512_and_si512(next3, payload), continuation_digit0_);
        const __m512i sum2 = _mm512_maskz_add_epi8(
            c2, _mm512_and_si512(next2, payload),
            _mm512_add_epi8(_mm512_shuffle_epi8(continuation_digits_, distance2), carry_of(sum3)));
        const __m512i sum1 = _mm512_maskz_add_epi8(
            c1, _mm512_and_si512(next1, payload),
            _mm512_add_epi8(_mm512_shuffle_epi8(continuation_digits_, distance1), carry_of(sum2)));
        const __m512i index = _mm512_mask_add_epi8(distance0, c0, distance0, bytes_of(4));
        const __m512i moved =
            _mm512_add_epi8(_mm512_add_epi8(input, _mm512_shuffle_epi8(lead_digits_, index)), carry_of(sum1));
        const __m512i continuation = _mm512_or_si512(_mm512_and_si512(moved, payload), bytes_of(0x80));
        const __m512i bytes = _mm512_mask_blend_epi8(c0, moved, continuation);
        // Which characters change length (see EmitPlan::first_low).
        __m512i lowered = moved;
        if (delta_ < 0) {
            const __m512i second = _mm512_and_si512(sum1, payload);
            lowered = _mm512_mask_sub_epi8(
                moved, _mm512_cmpgt_epu8_mask(_mm512_shuffle_epi8(least_second_, index), second), moved, one);
        }
        const Mask resized = _mm512_cmpgt_epu8_mask(moved, _mm512_shuffle_epi8(first_high_, index)) |
                             _mm512_cmplt_epu8_mask(lowered, _mm512_shuffle_epi8(first_low_, index));
        return {bytes, resized};
    }

    // Bit 6 of each byte, as 0 or 1.
    ZEP_TARGET static __m512i carry_of(__m512i sums) {
        return _mm512_and_si512(_mm512_srli_epi16(sums, 6), bytes_of(1));
    }

    // A block whose changed characters are all ASCII that the shift (up, by less than 0x781) makes
    // two-byte characters: the block moved in place, then 32 bytes at a time, each byte in a 16-bit
    // lane, the two-byte forms built in the lanes of those characters, and the empty high bytes
    // squeezed out.
    ZEP_TARGET char* grow_ascii(const unsigned char* at, __m512i moved, Mask changed, char* out) const {
        alignas(64) unsigned char moved_bytes[block];
        _mm512_store_si512(moved_bytes, moved);
        for (std::size_t half = 0; half < block; half += block / 2) {
            const __m512i one_byte =
                _mm512_cvtepu8_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(moved_bytes + half)));
            const __m512i image = _mm512_add_epi16(
                _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + half))), word_delta_);
            out = put_forms(image, one_byte, static_cast<__mmask32>(changed >> half), out);
        }
        return out;
    }

    // A block whose changed characters are all two-byte ones that the shift (down) makes ASCII: the
    // block moved in place, each of those characters written as its one byte in the lane of its
    // lead, and their second bytes squeezed out. One whose lead is the last byte of the block takes
    // its second byte from the next block, and `at` moves past it. In bytes that no check passed, a
    // lead may stand before a byte that continues nothing; the caller sends such a block elsewhere,
    // since squeezing out that byte could leave less output than the next block takes back.
    ZEP_TARGET char* shrink_pairs(const unsigned char*& at, __m512i input, __m512i moved, Mask changed,
                                  char* out) const {
        const __m512i next = load(at + 1);
        // A two-byte character's low eight bits, as in narrow; the image is below 0x80, so its low
        // eight bits are all of it.
        const __m512i pair = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(input, bytes_of(0x03)), 6),
                                             _mm512_and_si512(next, bytes_of(0x3F)));
        const __m512i images = _mm512_mask_blend_epi8(changed, moved, _mm512_add_epi8(pair, byte_delta_));
        const Mask keep = ~(changed << 1);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, images));
        out += count_of(keep);
        at += block + (changed >> 63);
        return out;
    }

    // The lead bytes of two-byte characters.
    ZEP_TARGET static Mask two_byte_leads(__m512i input) {
        return _mm512_cmpge_epu8_mask(input, bytes_of(0xC0)) & _mm512_cmple_epu8_mask(input, bytes_of(0xDF));
    }

    std::int64_t delta_;
    EmitPlan plan_;
    __m512i first_low_, first_high_, least_second_;
    __m512i narrow_lead_, narrow_second_;
    __m512i lowest_, single_top_, single_span_, double_top_, double_span_, byte_delta_, word_delta_;
    __m512i lead_digits_, continuation_digits_, continuation_digit0_;
    // A move up by less than 0x781 makes every ASCII character that changes a two-byte one; any move
    // down makes every two-byte character that changes ASCII.
    bool grows_ascii_ = false, shrinks_pairs_ = false;
};

}  // namespace

ZEP_TARGET Verdict check_shift(std::string_view text, std::int64_t delta) {
    const Checker checker(delta);
    Findings found{};
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    // Four blocks at a time, which take the short way when they are all ASCII: one test for four
    // keeps the cost of the branch small for text that is never ASCII.
    constexpr std::size_t group = 4 * block;
    for (; static_cast<std::size_t>(end - at) >= group + lookahead; at += group) {
        for (std::size_t i = 0; i < group; i += block) {
            _mm_prefetch(reinterpret_cast<const char*>(at + i + prefetch_distance), _MM_HINT_T0);
        }
        const __m512i any = _mm512_or_si512(_mm512_or_si512(load(at), load(at + block)),
                                            _mm512_or_si512(load(at + 2 * block), load(at + 3 * block)));
        if (_mm512_movepi8_mask(any) == 0) {
            for (std::size_t i = 0; i < group; i += block) checker.step_ascii(load(at + i), found);
        } else {
            for (std::size_t i = 0; i < group; i += block) checker.step(at + i, ~Mask{0}, found);
        }
    }
    for (; static_cast<std::size_t>(end - at) >= block + lookahead; at += block) {
        checker.step(at, ~Mask{0}, found);
    }
    check_rest<Level>(checker, at, end, found);
    return checker.verdict(found);
}

ZEP_TARGET void emit_shift(std::string_view text, std::int64_t delta, ByteSink& sink) {
    Emitter(delta).run(text, sink);
}

}  // namespace zep::ZEP_AVX512_NAMESPACE

#endif
