#pragma once
// What to share through the share plug-in.
#include <string>

namespace platform {

enum class ShareTarget { Twitter };

struct ShareInfo {
    ShareTarget target = ShareTarget::Twitter;
    std::string text;
    std::string link;
    // A picture file; empty for none.
    std::string imagePath;
    // Let the user edit and confirm in the service's share dialog.
    bool showDialog = true;
};

}  // namespace platform
