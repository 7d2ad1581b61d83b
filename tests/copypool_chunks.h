// What the copy pool's workers report at every chunk (CopyPool::ChunkHook), gathered for a test.
#pragma once

#include "Copypool.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pool_test {

struct Chunks {
    std::mutex lock;
    std::map<std::string, std::vector<int64_t>> done;  // per source, every `done` in order
    std::atomic<int> calls{0};
    std::function<void(const std::string&)> first;  // run at the very first chunk
    DWORD slowMs = 0;  // each chunk takes this much longer: results wait longer to be taken
};

inline Chunks*& CurrentChunks() {
    static Chunks* current = nullptr;
    return current;
}

inline void NoteChunk(const std::string& src, int64_t done) {
    Chunks* chunks = CurrentChunks();
    if (!chunks) return;
    if (chunks->slowMs) Sleep(chunks->slowMs);
    std::lock_guard<std::mutex> hold(chunks->lock);
    if (chunks->calls.load() == 0 && chunks->first) chunks->first(src);
    chunks->done[src].push_back(done);
    ++chunks->calls;
}

// Gathers the chunks of every pool for its own life.
class ChunkRecorder {
public:
    ChunkRecorder() {
        CurrentChunks() = &chunks_;
        CopyPool::ChunkHook = NoteChunk;
    }
    ~ChunkRecorder() {
        CopyPool::ChunkHook = nullptr;
        CurrentChunks() = nullptr;
    }
    ChunkRecorder(const ChunkRecorder&) = delete;
    ChunkRecorder& operator=(const ChunkRecorder&) = delete;

    Chunks& operator*() { return chunks_; }
    Chunks* operator->() { return &chunks_; }
    int Calls() const { return chunks_.calls.load(); }

private:
    Chunks chunks_;
};

}  // namespace pool_test
