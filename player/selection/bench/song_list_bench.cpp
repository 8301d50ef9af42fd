// The song list with a long query: 10,000 songs (834 pages) paged through against the
// stand-in on loopback, then a change to a cached page (both pages drawn into the slide
// image) and one 30 ms tick of the slide (a copy of part of that image and the redraw of
// the list), with the heap the cache holds and the allocations of a tick. Runs offscreen.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "dialogs/multi_dlg_list.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "selection/song_list_page.h"
#include "selection/song_openers.h"
#include "support/kvwin_test_support.h"
#include "support/selection_fixture.h"

namespace {

std::atomic<long> g_allocations{0};

constexpr int kSongs = 10000;
constexpr int kPages = (kSongs + 11) / 12;

selection::CSongListPage* g_page = nullptr;

void CachedPageChange(benchmark::State& state) {
    for (auto _ : state) {
        g_page->PrevPage();   // every page is cached: the arrival is posted, taken here at once
        g_page->SendMessage(selection::UM_PAGE_ARRIVED);
        ::KillTimer(g_page->GetSafeHwnd(), selection::TIMER_SONG_PAGE_SLIDE);
    }
}

void SlideTick(benchmark::State& state) {
    g_page->NextPage();
    g_page->SendMessage(selection::UM_PAGE_ARRIVED);
    ::KillTimer(g_page->GetSafeHwnd(), selection::TIMER_SONG_PAGE_SLIDE);
    long allocations = 0;
    long ticks = 0;
    for (auto _ : state) {
        if (!g_page->Sliding()) {
            state.PauseTiming();
            g_page->NextPage();
            g_page->SendMessage(selection::UM_PAGE_ARRIVED);
            ::KillTimer(g_page->GetSafeHwnd(), selection::TIMER_SONG_PAGE_SLIDE);
            state.ResumeTiming();
        }
        const long before = g_allocations.load();
        g_page->SendMessage(WM_TIMER, selection::TIMER_SONG_PAGE_SLIDE);
        allocations += g_allocations.load() - before;
        ++ticks;
    }
    state.counters["allocations_per_tick"] = double(allocations) / double(ticks);
}

}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    selection_test::PrepareSelection();
    selection_test::SelectionWorld world;
    if (!world.Start()) return 1;
    world.Server()->ScriptWith(510, [](const testing_support::RecordedRequest& request) {
        const int page = std::atoi(selection_test::Field(request.body, "CurrPage").c_str());
        const int rows = page == kPages ? kSongs - (kPages - 1) * 12 : 12;
        return selection_test::SongPage(page, kPages, rows);
    });
    g_page = selection::OpenSongListPage(world.Main(), 1, L"", L"", L"一万首歌");
    if (!kvwin::test::PumpUntil([] { return g_page->CurrentRows().size() == 12u; }, 10000)) return 1;
    for (int page = 2; page <= kPages; ++page) {
        g_page->NextPage();
        if (!kvwin::test::PumpUntil([&] { return !g_page->Waiting() && g_page->CurrentPage() == page; }, 10000)) {
            std::fprintf(stderr, "page %d did not arrive\n", page);
            return 1;
        }
    }
    kvwin::test::PumpUntil([] { return !g_page->Sliding(); }, 2000);
    std::printf("%d pages cached, %zu songs; the cache holds about %.1f KiB\n", g_page->Cache().PageCount(),
                std::size_t(kSongs), double(g_page->Cache().Bytes()) / 1024.0);
    benchmark::RegisterBenchmark("cached page change (slide set-up)", CachedPageChange)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("slide tick", SlideTick)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.Stop();
    return 0;
}
