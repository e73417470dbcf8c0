// A long random workload of EMS calls and frame writes, with swap-file transfers failing now
// and then, checked call by call against a model of the same calls: the statuses, the exact
// transfers each call makes, and every byte of the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "tnems/ems_emulator.h"
#include "tnems/swap_file.h"
#include "tnems/tnems_test_support.h"

namespace tnems::testing {
namespace {

using Page = std::vector<std::uint8_t>;
using Kind = CountingFile::Kind;
// Means "no page" in a handle's slots and in the resident table alike. Real page numbers stay
// below the total, 24 in this workload, so the two cannot collide.
constexpr std::uint16_t kNone = 0xFFFF;

// Only the low 16 bits of the total are kept, so different pages can share a sum: 10h, 01h and
// 01h, 10h both give 11h. The model needs it for one case in writeBack and otherwise compares
// whole pages.
std::uint16_t sumOf(const Page& page) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : page) sum += b;
    return static_cast<std::uint16_t>(sum);
}

// What a program may rely on, written as plainly as possible: the file's pages, the frame, and
// for each physical page the swap page it shows.
class Model {
public:
    // The log is held by reference and must outlive the model. File and frame start as zeros, so
    // the comparisons hold only if a new swap file and a new frame read as zeros too.
    Model(std::uint16_t totalPages, CountingFile& log)
        : total_(totalPages), log_(log), file_(totalPages, Page(kPageBytes, 0)) {
        for (Page& p : frame_) p.assign(kPageBytes, 0);
    }

    struct Handle {
        std::uint16_t pages = 0;  // 0 once released
        std::uint16_t reserved = 0;
        std::uint16_t first = 0;
        // Swap page numbers, not logical ones: the page last mapped with success into each
        // physical page. An entry stays when another handle takes that physical page or the page
        // moves elsewhere, because restore works from it.
        std::array<std::uint16_t, kPhysicalPages> slots{kNone, kNone, kNone, kNone};
    };

    // The same call as the emulator's, whose transfers start at entry `logMark` of the log.
    Registers call(const Registers& in, std::size_t logMark) {
        // The emulator must have made the call already: the model replays its log from here and
        // learns from it which transfers failed.
        logAt_ = logMark;
        Registers out = in;
        const std::uint8_t function = in.ah();
        const bool handleCall = function == 0x44 || function == 0x45 ||
                                (function >= 0x47 && function <= 0x4C && function != 0x4B);
        // Only the low byte decides: 016Ah gives 6Ah, 106, and goes to the previous driver, while
        // 016Bh gives 107 and is handled below. Returning here also leaves current_ as it was.
        if (handleCall && (in.dx & 0xFF) < kFirstHandle) {
            out.bx = 0xBEEF;  // what the previous driver of the test answers
            return out;
        }
        std::uint8_t status = 0;
        switch (function) {
            case 0x40:
                break;
            case 0x41:
                out.bx = 0xE000;
                break;
            case 0x46:
                out.ax = 0x0032;
                // The version fills AL as well, so this skips the common ending, which would put
                // the caller's AL back.
                return out;
            case 0x42:
                out.bx = static_cast<std::uint16_t>(total_ - reservedPages());
                out.dx = total_;
                break;
            case 0x43:
                status = allocate(out);
                break;
            case 0x44:
                status = map(in.dx, in.bx, in.al());
                break;
            case 0x45:
                status = deallocate(in.dx);
                break;
            case 0x47:
                status = save(in.dx);
                break;
            case 0x48:
                status = restore(in.dx);
                break;
            case 0x4B:
                out.bx = inUse_;
                break;
            default:
                status = 0x84;
        }
        out.ax = static_cast<std::uint16_t>((status << 8) | in.al());
        return out;
    }

    // Every transfer the model expected was made, and no other.
    bool transfersMatched() const { return logAt_ == log_.log.size() && !mismatch_; }
    Page& frame(int p) { return frame_[static_cast<std::size_t>(p)]; }
    const std::map<std::uint16_t, Handle>& handles() const { return handles_; }
    // Counts open handles only, in order of number: the index drops just for entries that still
    // have pages. Returns 0 when the index is past the last open handle.
    std::uint16_t openHandle(std::size_t index) const {
        for (const auto& [number, h] : handles_) {
            if (h.pages != 0 && index-- == 0) return number;
        }
        return 0;
    }
    std::uint16_t inUse() const { return inUse_; }

private:
    struct Resident {
        std::uint16_t page = kNone;
        bool marked = false;  // a write back failed: its sum no longer tells
    };

    // Counts released handles still buried in the stack, since their pages cannot be given out
    // until everything above them is gone.
    std::uint16_t reservedPages() const {
        std::uint16_t n = 0;
        for (const auto& [number, h] : handles_) n = static_cast<std::uint16_t>(n + h.reserved);
        return n;
    }
    Handle* find(std::uint16_t number) {
        auto it = handles_.find(number);
        return it == handles_.end() ? nullptr : &it->second;
    }

    std::uint8_t allocate(Registers& io) {
        // The count is signed: 9000h is negative, so it passes the check for free pages and ends
        // as 89h, or as 85h when all handles are in use.
        const auto wanted = static_cast<std::int16_t>(io.bx);
        if (static_cast<std::int16_t>(total_ - reservedPages()) < wanted) return 0x87;
        if (inUse_ >= kMaxHandles) return 0x85;
        if (wanted <= 0) return 0x89;
        // Released handles below an open one still occupy numbers, so the table can be full while
        // inUse_ is under the limit. This check comes after the one for zero pages, which
        // therefore answers 89h even then.
        if (handles_.size() >= static_cast<std::size_t>(kMaxHandles)) return 0x85;
        const auto number = static_cast<std::uint16_t>(kFirstHandle + handles_.size());
        Handle h;
        h.pages = h.reserved = static_cast<std::uint16_t>(wanted);
        // Must be taken before the handle enters handles_, or its own pages would be counted. With
        // 3 pages reserved below it, the new handle starts at page 3.
        h.first = reservedPages();
        handles_[number] = h;
        saved_[number] = 0;
        ++inUse_;
        io.dx = number;
        return 0;
    }

    std::uint8_t deallocate(std::uint16_t number) {
        Handle* h = find(number);
        if (h == nullptr || h->pages == 0) return 0x83;
        // The handle's pages leave the frame without a write back, so changes to them are dropped
        // and no transfer is expected. The frame bytes stay, now belonging to no page.
        for (Resident& r : resident_) {
            if (r.page != kNone && r.page >= h->first && r.page < h->first + h->reserved) {
                r = Resident{};
            }
        }
        *h = Handle{0, h->reserved, h->first, {kNone, kNone, kNone, kNone}};
        saved_[number] = 0;
        --inUse_;
        // Entries go only from the top, which keeps the numbers contiguous for allocate. If 107 is
        // released under 108, it stays; releasing 108 then removes both. The pointer h may dangle
        // after this loop.
        while (!handles_.empty() && handles_.rbegin()->second.pages == 0) {
            handles_.erase(std::prev(handles_.end()));
        }
        return 0;
    }

    std::uint8_t map(std::uint16_t number, std::uint16_t logical, std::uint8_t physical) {
        // Set before the checks, so even a refused map changes the handle that a later save
        // stores.
        current_ = number;
        if (physical >= kPhysicalPages) return 0x8B;
        Handle* h = find(number);
        // A released handle has 0 pages, so every logical page is refused. FFFFh is negative as a
        // signed number and is refused as well.
        if (h == nullptr || static_cast<std::int16_t>(logical) < 0 || logical >= h->pages) {
            return 0x8A;
        }
        const auto page = static_cast<std::uint16_t>(h->first + logical);
        if (!bringIn(page, physical)) return 0x81;
        h->slots[physical] = page;
        return 0;
    }

    std::uint8_t save(std::uint16_t number) {
        // Every number of the table has its record, whether a handle holds it or not.
        if (number >= kFirstHandle + kMaxHandles) return 0x83;
        saved_[number] = current_;
        bool ok = true;
        // writeBack stands before ok so that a failure on one page does not skip the pages after
        // it. The current handle is stored above even if a write fails.
        for (int p = 0; p < kPhysicalPages; ++p) ok = writeBack(p) && ok;
        return ok ? 0 : 0x81;
    }

    std::uint8_t restore(std::uint16_t number) {
        if (number >= kFirstHandle + kMaxHandles) return 0x83;
        // A number without a saved map yields 0 here, below the first handle, and is refused with
        // 8Eh before current_ changes.
        const std::uint16_t saved = saved_[number];
        if (saved < kFirstHandle) return 0x8E;
        current_ = saved;
        const Handle* from = find(saved);
        // A refused map can have made a number without a record current, and a save then stored
        // it. Restoring that succeeds and loads nothing.
        if (from == nullptr) return 0;
        bool ok = true;
        // Order matters when two slots name one page. With page 5 in slots 0 and 3, it is brought
        // into physical page 0, then moved on to 3, and 0 ends empty.
        for (int p = 0; p < kPhysicalPages; ++p) {
            const std::uint16_t page = from->slots[static_cast<std::size_t>(p)];
            if (page != kNone) ok = bringIn(page, p) && ok;
        }
        return ok ? 0 : 0x81;
    }

    // Shows a swap page in physical page p. The page already there is written back first, and if
    // that fails it stays mapped. A page found elsewhere in the frame is copied with its unsaved
    // changes and its mark, without a read, so no page is resident twice.
    bool bringIn(std::uint16_t page, int p) {
        if (resident_[static_cast<std::size_t>(p)].page == page) return true;
        if (!writeBack(p)) return false;
        for (int q = 0; q < kPhysicalPages; ++q) {
            if (q != p && resident_[static_cast<std::size_t>(q)].page == page) {
                frame(p) = frame(q);
                resident_[static_cast<std::size_t>(p)] = resident_[static_cast<std::size_t>(q)];
                resident_[static_cast<std::size_t>(q)] = Resident{};
                return true;
            }
        }
        if (expect(Kind::Read, page)) {
            // A failed read overwrites the first half and leaves the old bytes in the second. The
            // page that was here is already on file, so emptying the entry loses nothing and keeps
            // this mixture from being written.
            std::memset(frame(p).data(), CountingFile::kFailedReadByte, kPageBytes / 2);
            resident_[static_cast<std::size_t>(p)] = Resident{};
            return false;
        }
        frame(p) = file_[page];
        resident_[static_cast<std::size_t>(p)] = Resident{page, false};
        return true;
    }

    bool writeBack(int p) {
        Resident& r = resident_[static_cast<std::size_t>(p)];
        if (r.page == kNone) return true;
        // After a failed write, a page is written again even if its bytes match the file once
        // more. The exception is a matching page whose own sum is FFFFh: it equals the mark and
        // counts as unchanged.
        const bool changed = frame(p) != file_[r.page] || (r.marked && sumOf(frame(p)) != 0xFFFF);
        if (!changed) return true;
        if (expect(Kind::Write, r.page)) {
            r.marked = true;
            return false;
        }
        file_[r.page] = frame(p);
        r.marked = false;
        return true;
    }

    // The next transfer must be this one; true when it failed.
    bool expect(Kind kind, std::uint16_t page) {
        // A missing transfer is treated as one that succeeded, so the model can finish the call.
        // The mismatch is not cleared later, so the test stops at this call.
        if (logAt_ >= log_.log.size()) {
            mismatch_ = true;
            return false;
        }
        const CountingFile::Transfer& t = log_.log[logAt_++];
        if (t.kind != kind || t.page != page) mismatch_ = true;
        return t.failed;
    }

    std::uint16_t total_;
    CountingFile& log_;
    std::vector<Page> file_;
    std::array<Page, kPhysicalPages> frame_;
    std::array<Resident, kPhysicalPages> resident_{};
    std::map<std::uint16_t, Handle> handles_;       // the allocation stack, by number
    std::map<std::uint16_t, std::uint16_t> saved_;  // what function 47h stored, by number
    std::uint16_t inUse_ = 0;
    std::uint16_t current_ = 0;
    std::size_t logAt_ = 0;
    bool mismatch_ = false;
};

void runWorkload(std::uint32_t seed, int steps) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    constexpr std::uint16_t kTotalPages = 24;
    TempDirectory dir;
    std::optional<SwapFile> swap = madeSwapFile(SwapFile::create(dir.path() / "SWAP", kTotalPages));
    ASSERT_TRUE(swap.has_value());
    CountingFile file(*swap);
    std::mt19937 rng(seed);
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    bool faults = true;
    // Faults draw from the same generator as the choice of steps, so one transfer more or less
    // changes the rest of the run for a seed.
    file.plan = [&](Kind, std::uint16_t) { return faults && chance(0.04); };

    SharedFrame frame;
    auto emulator =
        std::make_unique<EmsEmulator>(kTotalPages, frame.span(), file, [](const Registers& in) {
            Registers out = in;
            out.bx = 0xBEEF;
            return std::optional<Registers>(out);
        });
    Model model(kTotalPages, file);

    int failedCalls = 0;
    int goodMaps = 0;
    // Runs the emulator first, then the model on the log entries that call added. A failed ASSERT
    // leaves only this lambda, so callers must check HasFatalFailure themselves.
    auto both = [&](const Registers& in, const char* what) {
        const std::size_t logMark = file.log.size();
        const Registers got = emulator->call(in);
        const Registers want = model.call(in, logMark);
        failedCalls += got.ah() == 0x81 ? 1 : 0;
        goodMaps += in.ah() == 0x44 && got.ah() == 0 ? 1 : 0;
        ASSERT_EQ(got, want) << what << " ax=" << std::hex << in.ax << " bx=" << in.bx
                             << " dx=" << in.dx;
        ASSERT_TRUE(model.transfersMatched()) << what << " made other transfers than expected";
        for (int p = 0; p < kPhysicalPages; ++p) {
            ASSERT_EQ(std::memcmp(frame.page(p), model.frame(p).data(), kPageBytes), 0)
                << what << ": physical page " << p << " differs";
        }
    };
    // A handle of the model's stack, open or not, or now and then a number no one holds.
    auto someHandle = [&]() -> std::uint16_t {
        // Gives 107 to 128: the whole table of 20 numbers and two past its end, which save and
        // restore refuse with 83h.
        if (chance(0.05)) return static_cast<std::uint16_t>(kFirstHandle + pick(kMaxHandles + 2));
        if (chance(0.02)) return static_cast<std::uint16_t>(pick(kFirstHandle));
        if (model.inUse() == 0) return kFirstHandle;
        return model.openHandle(static_cast<std::size_t>(pick(model.inUse())));
    };

    for (int step = 0; step < steps; ++step) {
        const int what = pick(100);
        if (what < 8) {
            const std::uint16_t count = chance(0.1)
                                            ? static_cast<std::uint16_t>(pick(3) == 0 ? 0 : 0x9000)
                                            : static_cast<std::uint16_t>(1 + pick(6));
            both(ems(0x43, 0, count), "allocate");
        } else if (what < 13) {
            both(ems(0x45, 0, 0, someHandle()), "deallocate");
        } else if (what < 50) {
            const std::uint16_t h = someHandle();
            const auto it = model.handles().find(h);
            // Unknown and released handles count as one page, because pick(0) would ask for an
            // empty range. Choosing the count itself as the logical page asks for one past the
            // end.
            const int pages = it == model.handles().end() ? 1 : std::max<int>(1, it->second.pages);
            const auto logical = static_cast<std::uint16_t>(chance(0.03) ? pages : pick(pages));
            const auto physical = static_cast<std::uint8_t>(chance(0.02) ? 4 : pick(4));
            both(ems(0x44, physical, logical, h), "map");
        } else if (what < 80) {
            // The program writes through the frame: runs of bytes, or changes the byte sum
            // cannot see. Physical pages that show nothing are written too.
            const int p = pick(kPhysicalPages);
            std::uint8_t* real = frame.page(p);
            Page& mirror = model.frame(p);
            if (chance(0.3)) {
                const int a = pick(kPageBytes);
                // The offset from a is at least 1 and less than a page, so b differs from a even
                // after wrapping. The sum stays equal unless a byte passes FFh or 00h.
                const int b = (a + 1 + pick(kPageBytes - 1)) % static_cast<int>(kPageBytes);
                ++real[a], --real[b];
                ++mirror[static_cast<std::size_t>(a)], --mirror[static_cast<std::size_t>(b)];
            } else {
                const int at = pick(kPageBytes);
                const int length = 1 + pick(static_cast<int>(kPageBytes) - at);
                const auto value = static_cast<std::uint8_t>(pick(256));
                std::memset(real + at, value, static_cast<std::size_t>(length));
                std::memset(mirror.data() + at, value, static_cast<std::size_t>(length));
            }
        } else if (what < 87) {
            both(ems(0x47, 0, 0, someHandle()), "save");
        } else if (what < 94) {
            both(ems(0x48, 0, 0, someHandle()), "restore");
        } else if (what < 97) {
            both(ems(0x42), "page counts");
            both(ems(0x4B), "handle count");
        } else {
            both(ems(static_cast<std::uint8_t>(0x44 + pick(9)), 0, 0, someHandle()), "other");
        }
        if (::testing::Test::HasFatalFailure()) return;
    }

    // The workload did what it is for: many maps, and transfers that failed.
    EXPECT_GT(goodMaps, steps / 10);
    // Only calls answering 81h count: with 3000 steps, more than 15 are required.
    EXPECT_GT(failedCalls, steps / 200);

    // At the end, with the disk well again, every page of every open handle reads back as the
    // model has it.
    faults = false;
    // Mapping adds or removes no handle, so the loop may run over the model's own table. Cycling
    // through four physical pages makes a fifth page push out the first, which tests write backs
    // as well.
    for (const auto& [number, h] : model.handles()) {
        for (std::uint16_t k = 0; k < h.pages; ++k) {
            both(ems(0x44, static_cast<std::uint8_t>(k % 4), k, number), "final map");
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(EmsWorkload, RandomCallsWithFailingTransfersMatchTheModel) {
    for (std::uint32_t seed : {1u, 2u, 3u, 20240611u}) {
        runWorkload(seed, 3000);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace tnems::testing
