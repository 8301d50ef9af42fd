// The song list with a long query: 10,000 songs (834 pages) paged through against the
// stand-in on loopback, then a change to a cached page (both pages drawn into the slide
// image), one 30 ms tick of the slide in progress (a copy of part of that image over the
// background) and the tick that ends it, with the heap the cache holds and the allocations
// of a tick (counted by the replaced allocator of this program). Runs offscreen.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "dialogs/multi_dlg_list.h"
#include "karvo/testing/allocation_counter.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "selection/song_list_page.h"
#include "selection/song_openers.h"
#include "uikit/kit_context.h"
#include "support/kvwin_test_support.h"
#include "support/selection_fixture.h"

namespace {

constexpr int kSongs = 10000;
constexpr int kPages = (kSongs + 11) / 12;

selection::CSongListPage* g_page = nullptr;

// A slide runs 20 ticks (0.6 s); the last one ends it and draws the rows at rest.
constexpr int kTicksPerSlide = 20;

// A change to a cached page: the arrival is posted, taken here at once; the slide's timer
// is stopped so that only the benchmark ticks.
void ChangePage(bool next) {
    if (next) g_page->NextPage();
    else g_page->PrevPage();
    g_page->SendMessage(selection::UM_PAGE_ARRIVED);
    ::KillTimer(g_page->GetSafeHwnd(), selection::TIMER_SONG_PAGE_SLIDE);
}

long Tick() {
    const long before = karvo::testing::ThreadAllocations();
    g_page->SendMessage(WM_TIMER, selection::TIMER_SONG_PAGE_SLIDE);
    return karvo::testing::ThreadAllocations() - before;
}

void CachedPageChange(benchmark::State& state) {
    for (auto _ : state) ChangePage(false);
}

// Ticks of a slide in progress: the slide starts again (untimed) long before its end.
void SlideTick(benchmark::State& state) {
    long allocations = 0;
    long ticks = 0;
    for (auto _ : state) {
        if (ticks % (kTicksPerSlide / 2) == 0) {
            state.PauseTiming();
            ChangePage(true);
            state.ResumeTiming();
        }
        allocations += Tick();
        ++ticks;
    }
    state.counters["allocations_per_tick"] = double(allocations) / double(ticks);
}

// The tick that ends a slide: the list drawn at rest again, its text laid out.
void SlideEnd(benchmark::State& state) {
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangePage(true);
        for (int i = 1; i < kTicksPerSlide; ++i) Tick();
        state.ResumeTiming();
        allocations += Tick();
        if (g_page->Sliding()) {
            state.SkipWithError("the slide did not end on its last tick");
            return;
        }
    }
    state.counters["allocations_per_tick"] = double(allocations) / double(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Run by hand: the build's own skin unless another is named; without a skin the page
    // would have no size and the figures would measure nothing.
    setenv("KARVO_SKIN_DIR", SELECTION_BENCH_SKIN_DIR, 0);
    QApplication application(argc, argv);
    selection_test::PrepareSelection();
    if (uikit::GetUIDefinitionTable()->Find(L"CSongListPage") == nullptr) {
        std::fprintf(stderr, "the skin was not found under %s\n", std::getenv("KARVO_SKIN_DIR"));
        return 1;
    }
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
    benchmark::RegisterBenchmark("slide's last tick (the rows at rest)", SlideEnd)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.Stop();
    return 0;
}
