/*
 * Builds the phone screens one after another and prints the widget slots each has filed, taking a
 * slot's path from the store entry of the same id by row and record number. dump is the full run:
 * it fills the catalogue and the store with standard output diverted, prints, then empties the
 * autorelease pool.
 */
#include "ui/WidgetIndexDump.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "anime/AnimeManager.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"
#include "ui/UiManager.h"

int WidgetIndexDump::print(std::ostream& out, std::ostream* unresolved) {
    int missing = 0;
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
        const UI_Screen entry = UiManager::getInstance()->getUiInfo(id, 0);
        engine::RefPtr<BaseUI> ui = BaseUI::create();
        ui->setData(id, 0);
        for (const BaseUI::FiledWidget& slot : ui->getFiledWidgets()) {
            const UI_Part& part =
                entry.states[static_cast<size_t>(slot.row)].widgets[static_cast<size_t>(slot.record)];
            std::string path;
            for (size_t i = 0; i < part.path.size(); ++i) path += (i ? "/" : "") + part.path[i];
            out << id << '\t' << slot.row << '\t' << slot.kind << '\t' << slot.index << '\t' << path << '\n';
            // The line is already printed at this point, so an unresolved slot still shows its
            // index in the listing.
            if (slot.found) continue;
            ++missing;
            if (unresolved)
                *unresolved << "screen " << id << " row " << slot.row << ": " << path
                            << " does not resolve\n";
        }
    }
    return missing;
}

void WidgetIndexDump::quietly(void (*fill)()) {
    // Text still buffered belongs to the old target; unflushed, it would follow the descriptor to
    // standard error. The flush after fill keeps start-up's text off the restored output likewise.
    std::fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    // Without a saved copy standard output could not be restored, so fill then runs undiverted.
    if (savedOut >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    fill();
    std::fflush(stdout);
    if (savedOut >= 0) {
        dup2(savedOut, STDOUT_FILENO);
        close(savedOut);
    }
}

int WidgetIndexDump::dump(std::ostream& out, std::ostream* unresolved) {
    quietly([] {
        AnimeManager::getInstance()->init();
        UiManager::getInstance()->init();
    });
    const int missing = print(out, unresolved);
    out.flush();
    // The screens were handed to the autorelease pool and no frame runs to drain it; releasing them can
    // hand on more objects, so a few rounds.
    for (int round = 0; round < 8 && engine::AutoreleasePool::getInstance().size() > 0; ++round) {
        engine::AutoreleasePool::getInstance().clear();
    }
    return missing;
}
