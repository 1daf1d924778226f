// A tick that finds the followed file unchanged looks at its stamp once and allocates nothing.
// This executable replaces the global allocation functions to count what a tick allocates.
#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/FileAge.h"
#include "tests/app/ViewerFixture.h"
#include "toolkit/LogView.h"
#include "toolkit/Memo.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using testing_support::ViewerTest;

class IdleTickTest : public ViewerTest {};

TEST_F(IdleTickTest, AnUnchangedFileCostsNoAllocation) {
  T_Vemtra& window = Window();
  std::string log;
  for (int i = 0; i < 2000; ++i) log += "line " + std::to_string(i) + "\r\n";
  window.OpenLogFile(WriteLog("idle.log", log));
  window.TimerTimer();  // the first tick sets the period; later ones find nothing to do
  // A reload would replace what the user typed: its staying shows that no tick reloaded.
  window.memLog->SetSel(0, 0);
  window.memLog->InsertText("typed ");
  const std::string before = window.memLog->Text();

  // The counter itself must see allocations, or zero below would prove nothing.
  counting = true;
  std::string probe(100, 'x');
  counting = false;
  ASSERT_GT(allocations.load(), 0);

  allocations = 0;
  counting = true;
  for (int i = 0; i < 100; ++i) window.TimerTimer();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(window.memLog->Text(), before);
}

TEST_F(IdleTickTest, AChangedFileIsStillReloaded) {
  // The same window and counter see allocations once the file has really changed.
  T_Vemtra& window = Window();
  window.FCursorPos = cpAlwaysTop;
  const std::string path = WriteLog("changed.log", "a\r\n");
  window.OpenLogFile(path);
  window.FLastFileAge = platform::FileAge(path) - 2;  // as if the stamp had moved on
  allocations = 0;
  counting = true;
  window.TimerTimer();
  counting = false;
  EXPECT_GT(allocations.load(), 0);
  EXPECT_EQ(window.memLog->Text(), "a\r\n[ EOF ]\r\n");
}

}  // namespace
