// The POSIX host backend's write loop where write() takes part of a buffer and reports
// no error: a blocking write into a full pipe that a signal interrupts, with a handler
// that does not restart calls, returns the bytes taken so far. HostWrite must go on
// and deliver the rest.
#ifdef __linux__
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "host/host.h"

namespace {

std::atomic<int> gSignals{0};

void CountSignal(int) {
  gSignals.fetch_add(1);
}

TEST(HostPosix, WriteGoesOnAfterAPartialWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe of one page, so that a buffer of four pages fills it at once.
  ASSERT_GT(fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
  const int capacity = fcntl(fds[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);

  struct sigaction count {};
  struct sigaction before {};
  count.sa_handler = CountSignal;
  sigemptyset(&count.sa_mask);
  count.sa_flags = 0;  // no SA_RESTART: the interrupted write() returns what it took
  ASSERT_EQ(sigaction(SIGUSR1, &count, &before), 0);
  gSignals = 0;

  std::string sent(4 * static_cast<std::size_t>(capacity), '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);

  // The reader waits until the pipe is full (the writer is then inside its first
  // write(), blocked, with `capacity` bytes taken), interrupts the writer, and only
  // then reads everything up to the end.
  const pthread_t writer = pthread_self();
  bool filled = false;
  std::string got;
  std::thread reader([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int queued = 0;
    while (ioctl(fds[0], FIONREAD, &queued) == 0 && queued < capacity &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    filled = queued >= capacity;
    pthread_kill(writer, SIGUSR1);
    char block[4096];
    for (;;) {
      ssize_t n = read(fds[0], block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got.append(block, static_cast<std::size_t>(n));
    }
  });

  std::uint32_t done = 0;
  HostError error = HostWrite(static_cast<HostHandle>(fds[1]), sent.data(),
                              static_cast<std::uint32_t>(sent.size()), &done);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  sigaction(SIGUSR1, &before, nullptr);

  EXPECT_TRUE(filled) << "the pipe never filled: no partial write was met";
  EXPECT_EQ(gSignals.load(), 1);
  EXPECT_EQ(error, kHostOk);
  EXPECT_EQ(done, sent.size());
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
}

}  // namespace
#endif
