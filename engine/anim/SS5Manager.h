#pragma once
// The animation kit's process-wide state: the effect buffer that effect parts draw from. A singleton
// created on first use and never destroyed. Main thread only.

namespace ss {

class SS5Manager {
public:
    static SS5Manager* getInstance();

    // Creates the effect buffer with room for `size` effect entries. The buffer is created once: a
    // later call keeps the first buffer and returns false, as does a size below 1.
    bool createEffectBuffer(int size);
    bool hasEffectBuffer() const { return effectBufferSize_ > 0; }
    // Entries of the effect buffer; 0 before it is created.
    int getEffectBufferSize() const { return effectBufferSize_; }

private:
    SS5Manager() = default;

    int effectBufferSize_ = 0;
};

}  // namespace ss
