#pragma once
// Frame counts of the popups' animations as the fixture package plays them at 60 frames per second, for
// every test that steps a popup open or shut.
namespace testsupport {

// From a windowed popup's creation to just past its open pose (reached at frame 12).
inline constexpr int kPopupOpenFrames = 14;
// From the start of a close to the end of the window's closing part, when the popup is gone.
inline constexpr int kPopupCloseFrames = 20;
// A modal fade of 0.5 s, and one frame more.
inline constexpr int kModalFadeFrames = 31;

}  // namespace testsupport
