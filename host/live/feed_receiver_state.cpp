/*
 * Applies the receiving rules to parsed datagrams. accept reuses one ParsedDatagram and counts
 * refusals by fault. It then finds or claims a sender slot and judges the sequence number as
 * newer, old or a restart before storing values. store keeps each value in the slot at its
 * catalogue index and marks it changed when it differs; flush writes the marked tokens and clears
 * the marks. health copies the counters and orders the senders by when they were last heard.
 */
#include "host/live/feed_receiver_state.h"

#include <utility>
#include <cstring>

namespace {

size_t catalogue_index(uint32_t token) {
    const TokenInfo* info = find_token(token);
    // The index is found by subtracting the catalogue's start from find_token's entry.
    // kTokenCatalogueSize marks a token that was not found.
    return info != nullptr ? size_t(info - kTokenCatalogue) : kTokenCatalogueSize;
}

}  // namespace

uint64_t FeedHealth::dropped_datagrams() const {
    // refused[None] stays 0, so summing all of refused adds only real refusals.
    uint64_t n = old + queue_overflow;
    for (uint64_t c : refused) n += c;
    return n;
}

uint64_t FeedHealth::dropped_lines() const {
    uint64_t n = 0;
    for (uint64_t c : lines_dropped) n += c;
    return n;
}

FeedReceiverState::Sender* FeedReceiverState::sender_for(uint32_t id, double now, bool* is_new) {
    Sender* free_or_oldest = nullptr;
    for (Sender& s : senders_) {
        if (s.in_use && s.shown.id == id) {
            *is_new = false;
            return &s;
        }
        // The first slot is the starting pick. A free slot replaces an in-use pick, and an in-use
        // slot replaces the pick only if it was heard from earlier. Once a free slot is picked it
        // stays, so the first free slot wins. With all slots in use, the stalest sender is evicted
        // along with its counts.
        if (free_or_oldest == nullptr ||
            (free_or_oldest->in_use && (!s.in_use || s.last_time < free_or_oldest->last_time)))
            free_or_oldest = &s;
    }
    // A new sender takes a free place, or the place of the one heard from longest ago.
    *free_or_oldest = Sender{};
    free_or_oldest->in_use = true;
    free_or_oldest->shown.id = id;
    free_or_oldest->window_start = now;
    *is_new = true;
    return free_or_oldest;
}

bool FeedReceiverState::accept(const char* data, size_t size, uint32_t from_ip,
                               uint16_t from_port, double now) {
    ++health_.received;
    DatagramFault fault = parse_datagram(data, size, &parsed_);
    if (fault != DatagramFault::None) {
        ++health_.refused[size_t(fault)];
        return false;
    }

    bool is_new = false;
    Sender* s = sender_for(parsed_.sender, now, &is_new);
    FeedSenderHealth& shown = s->shown;
    bool starts_run = is_new;
    if (!is_new) {
        // Unsigned subtraction wraps around. Last 4294967295 then 0 gives ahead 1 and no loss.
        // Last 10 then 13 gives ahead 3, so 2 are counted lost.
        const uint32_t ahead = parsed_.sequence - shown.last_sequence;  // modulo 2^32
        if (ahead != 0 && ahead < 0x80000000u) {
            shown.lost += ahead - 1;
        } else {
            // A repeat (ahead 0), or anything 2^31 or more ahead, lands here. With a last sequence
            // of 100, sequence 90 is 10 behind and is old. Sequence 30 is 70 behind (over 64) and
            // starts a new run, as does any sequence after a silence of at least kRestartSilence.
            const uint32_t behind = shown.last_sequence - parsed_.sequence;
            if (now - s->last_time >= kRestartSilence || behind > kReorderWindow) {
                ++shown.restarts;
                starts_run = true;
                s->window_start = now;
                s->window_frames = 0;
            } else {
                ++health_.old;
                ++shown.dropped;
                return false;
            }
        }
    }

    // The frame rate counts the frames begun after the window's start.
    if (!starts_run && parsed_.frame != shown.last_frame) ++s->window_frames;
    if (now - s->window_start >= 1.0) {
        shown.frame_rate = s->window_frames / (now - s->window_start);
        s->window_start = now;
        s->window_frames = 0;
    }
    shown.last_sequence = parsed_.sequence;
    shown.last_frame = parsed_.frame;
    shown.ip = from_ip;
    shown.port = from_port;
    ++shown.datagrams;
    shown.dropped += parsed_.dropped_lines();
    s->last_time = now;
    // Line faults enter the totals only for accepted datagrams; the faults of refused datagrams
    // are discarded with them.
    for (size_t i = 0; i < kLineFaultCount; ++i) health_.lines_dropped[i] += parsed_.line_faults[i];
    ++health_.accepted;

    // A token repeated in one datagram keeps its last value. store reads texts from parsed_, so it
    // must run before the next parse.
    for (size_t i = 0; i < parsed_.value_count; ++i) store(parsed_.values[i]);
    return true;
}

void FeedReceiverState::store(const FeedValue& v) {
    size_t index = catalogue_index(v.token);
    if (index == kTokenCatalogueSize) return;  // the parser lets only catalogue tokens through
    Slot& slot = slots_[index];
    FeedTokenValue& value = slot.value;
    // Numbers are compared by their 8 bytes, so NaN equals itself while 0.0 and -0.0 count as a
    // change. A change of kind is always a change.
    bool same = slot.set && value.kind == v.kind;
    if (same) {
        switch (v.kind) {
            case TokenKind::Number: same = std::memcmp(&value.number, &v.number, 8) == 0; break;
            case TokenKind::Integer: same = value.integer == v.integer; break;
            case TokenKind::Text: same = value.text_view() == parsed_.text(v); break;
        }
    }
    if (same) return;  // bit for bit: a NaN that stays the same is no change
    slot.set = true;
    slot.changed = true;
    value.kind = v.kind;
    value.number = v.number;
    value.integer = v.integer;
    if (v.kind == TokenKind::Text) {
        std::string_view text = parsed_.text(v);
        std::memcpy(value.text, text.data(), text.size());
        value.text_size = uint8_t(text.size());
    }
}

// changed is cleared as each token is written, so a token is written again only after a differing
// value arrives.
void FeedReceiverState::flush(TokenSink& sink) {
    for (size_t i = 0; i < kTokenCatalogueSize; ++i) {
        Slot& slot = slots_[i];
        if (!slot.changed) continue;
        slot.changed = false;
        const uint32_t token = kTokenCatalogue[i].token;
        switch (slot.value.kind) {
            case TokenKind::Number: sink.number(token, slot.value.number); break;
            case TokenKind::Integer: sink.integer(token, slot.value.integer); break;
            case TokenKind::Text: sink.text(token, slot.value.text_view()); break;
        }
    }
}

bool FeedReceiverState::value(uint32_t token, FeedTokenValue* out) const {
    size_t index = catalogue_index(token);
    if (index == kTokenCatalogueSize || !slots_[index].set) return false;
    *out = slots_[index].value;
    return true;
}

FeedHealth FeedReceiverState::health(double now) const {
    FeedHealth h = health_;
    h.sender_count = 0;
    const Sender* order[FeedHealth::kMaxSenders];
    for (const Sender& s : senders_)
        if (s.in_use) order[h.sender_count++] = &s;
    // The most recently heard first (a handful: insertion).
    for (size_t i = 1; i < h.sender_count; ++i)
        for (size_t j = i; j > 0 && order[j]->last_time > order[j - 1]->last_time; --j)
            std::swap(order[j], order[j - 1]);
    for (size_t i = 0; i < h.sender_count; ++i) {
        FeedSenderHealth& shown = h.senders[i];
        shown = order[i]->shown;
        shown.age = now - order[i]->last_time;
        // The rate is zeroed only when age exceeds kRestartSilence; at exactly 1.0 s it still
        // shows.
        if (shown.age > kRestartSilence) shown.frame_rate = 0;
    }
    return h;
}
