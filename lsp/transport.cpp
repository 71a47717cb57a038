/*
 * Runs the server on two threads that share one inbox. A detached thread cuts the input into
 * messages and queues them; the calling thread swaps the whole queue out as a batch, peeks at
 * every message, then lets the server receive them in order. When changed documents are pending,
 * the wait has a time limit, and its expiry publishes their diagnostics.
 */
#include "lsp/transport.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// What the input holds now, up to `room` bytes, waiting for one byte at least; 0 at
// its end or on a failure (the session ends either way).
std::size_t ReadSome(std::FILE* in, char* bytes, std::size_t room) {
#ifdef _WIN32
  int got = _read(_fileno(in), bytes, static_cast<unsigned>(room));
#else
  ssize_t got;
  do {
    // A signal can interrupt the read before a byte arrives; without the retry that would pass for
    // the end of the input.
    got = read(fileno(in), bytes, room);
  } while (got < 0 && errno == EINTR);
#endif
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// `messages` and `ended` are touched only under `mutex`, and `arrived` is notified after either
// changes.
struct Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<FramedMessage> messages;
  bool ended = false;
};

void ReadAll(std::FILE* in, Inbox& inbox) {
  MessageReader reader;
  char block[65536];
  for (;;) {
    std::size_t got = ReadSome(in, block, sizeof block);
    if (got == 0) break;
    {
      reader.Feed(std::string_view(block, got));
      std::deque<FramedMessage> framed;
      FramedMessage message;
      while (reader.Next(&message)) framed.push_back(std::move(message));
      if (!framed.empty()) {
        std::lock_guard<std::mutex> lock(inbox.mutex);
        for (FramedMessage& each : framed) inbox.messages.push_back(std::move(each));
        inbox.arrived.notify_one();
      }
    }
  }
  std::lock_guard<std::mutex> lock(inbox.mutex);
  // Set behind the last queued message, so whoever sees `ended` also finds everything that came
  // before it.
  inbox.ended = true;
  inbox.arrived.notify_one();
}

}  // namespace

int ServeStreams(std::FILE* in, std::FILE* out, const ServerOptions& options, int debounce_ms) {
  LanguageServer server(
      [out](const std::string& body) {
        std::string framed = Frame(body);
        std::fwrite(framed.data(), 1, framed.size(), out);
        std::fflush(out);
      },
      options);
  // The reader is left blocked on its input when the session ends: the caller ends the
  // process without waiting for it.
  auto inbox = new Inbox;
  // The inbox is never deleted, because the detached thread may still use it after this function
  // returns.
  std::thread(ReadAll, in, std::ref(*inbox)).detach();
  auto quiet = std::chrono::milliseconds(debounce_ms);
  for (;;) {
    std::deque<FramedMessage> batch;
    bool ended = false;
    {
      std::unique_lock<std::mutex> lock(inbox->mutex);
      auto ready = [&] { return !inbox->messages.empty() || inbox->ended; };
      if (server.HasPending()) {
        if (!inbox->arrived.wait_for(lock, quiet, ready)) {
          // Unlocked before publishing, so the reader can go on queueing messages during a long
          // check.
          lock.unlock();
          server.PublishPending();
          continue;
        }
      } else {
        inbox->arrived.wait(lock, ready);
      }
      batch.swap(inbox->messages);
      ended = inbox->ended;
    }
    for (const FramedMessage& message : batch) server.Peek(message);
    for (FramedMessage& message : batch) {
      server.Receive(message);
      if (server.exited()) return server.exit_code();
    }
    // An end seen together with messages is left for the next round: `ended` stays true, so the
    // wait returns at once with an empty batch.
    if (ended && batch.empty()) {
      if (server.HasPending()) server.PublishPending();
      return 1;
    }
  }
}
