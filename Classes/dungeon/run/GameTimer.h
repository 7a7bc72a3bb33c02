#pragma once
// The run's clock. A run has no time limit: play start starts the clock, but nothing advances it or
// tests the limit. A plain singleton created on first use and never destroyed; main thread only.
class GameTimer {
public:
    static GameTimer* getInstance();

    // Everything 0.
    void init();
    void start() { isRunning = true; }
    void stop() { isRunning = false; }
    void reset() { totalTime = 0.0f; }
    void updateTimer(float dt) {
        if (isRunning) totalTime += dt;
    }
    bool checkGameTimer() const { return totalTime >= endTime; }
    float getTimeLimit() const { return endTime - totalTime; }
    float getTotalTime() const { return totalTime; }
    float getEndTime() const { return endTime; }
    void setTotalTime(float seconds) { totalTime = seconds; }
    void setEndTime(float seconds) { endTime = seconds; }
    // Hundredths of a second left, truncated.
    int getTimeLimitMilliSeconds() const { return static_cast<int>((endTime - totalTime) * 100); }
    int getTimeLimitSecond() const { return getTimeLimitMilliSeconds() / 100; }
    int getTimeLimitMinutes() const { return getTimeLimitSecond() / 100; }
    bool getIsRunning() const { return isRunning; }

private:
    GameTimer() = default;
    bool isRunning = false;
    float totalTime = 0.0f;
    float endTime = 0.0f;
};
