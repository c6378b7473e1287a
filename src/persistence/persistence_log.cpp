/*
 * Passes each line to one process-wide sink, or to stderr while none is set.
 */
#include "persistence/persistence_log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace offroad {
namespace {
PersistenceLogSink& Sink() {
  static PersistenceLogSink sink;
  return sink;
}
}  // namespace

void SetPersistenceLogSink(PersistenceLogSink sink) { Sink() = std::move(sink); }

void PersistenceLog(std::string_view line) {
  if (auto& sink = Sink()) {
    sink(line);
    return;
  }
  // The precision bounds the read, as a string_view need not end in a null.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace offroad
