#pragma once
// The player-facing texts that are not part of a screen layout: twelve row tables (nine from the package,
// three from the master data) read by row number, and the placeholder and digit-grouping helpers.
// A singleton created on first use and never destroyed; main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Variant.h"

class StringManager {
public:
    // The tables in the order they are held.
    enum Table {
        ALERT,
        LOCAL_POPUP,
        LOCAL_ACCESS_URL,
        LOCAL_SIMPLE_TEXT,
        POPUP_TEXT,
        ACCESS_URL,
        SIMPLE_TEXT,
        NAVI,
        SNS_TEXT,
        COMMAND_BUTTON,
        BUTTON_FONT,
        LIST_TEXT,
        TABLE_COUNT
    };

    static StringManager* getInstance();

    // Loads the nine package tables, each replacing what it held.
    void init();
    // Copies the popup-text, access-URL and simple-text tables out of the master data.
    void loadMasterData();
    // The copy itself: each table replaces what it held.
    void setMasterTables(const engine::VariantList& popupText, const engine::VariantList& accessUrl,
                         const engine::VariantList& simpleText);

    // The rows of one table as held (checks of the package's tables read them).
    const engine::VariantList& getTable(Table table) const { return tables_[table]; }

    // Every occurrence of `from` replaced by `to`, searching on after each inserted `to`.
    static std::string changeString(const std::string& text, const std::string& from, const std::string& to);
    // Digits grouped by three from the right with commas; a leading minus sign stays outside the groups.
    static std::string convertNumericText(const std::string& digits);

    // Getters by 0-based row. A row outside its table or a missing column logs one line and gives an
    // empty text or list, 0, or an opaque black colour.
    std::string getAlertTitle(int row) const;
    std::vector<std::string> getAlertText(int row) const;
    std::vector<std::string> getAlertButtonName(int row) const;
    std::vector<int> getAlertButtonCell(int row) const;
    std::vector<int> getAlertButtonType(int row) const;

    std::vector<std::string> getLocalTitle(int row) const;
    std::vector<std::string> getLocalPopupText(int row) const;
    std::vector<std::string> getLocalButtonName(int row) const;
    std::vector<int> getLocalButtonCell(int row) const;
    std::string getLocalAccessURL(int row) const;
    std::string getLocalSimpleText(int row) const;

    std::vector<std::string> getTitle(int row) const;
    std::vector<std::string> getPopupText(int row) const;
    std::vector<std::string> getButtonName(int row) const;
    std::vector<int> getButtonCell(int row) const;
    std::string getAccessURL(int row) const;
    std::string getSimpleText(int row) const;

    int getNaviAnime(int row) const;
    // Column "text1" for page 0, "text2" for page 1, ...
    std::vector<std::string> getNaviText(int row, int page) const;
    std::string getSnsText(int row) const;

    std::vector<std::string> getCommandButtonName(int row) const;
    std::vector<int> getCommandButtonCell(int row) const;

    engine::Color4B getFontColorIn(int row) const;
    engine::Color4B getFontColorOut(int row) const;
    int getFontOutLineFlag(int row) const;

    std::vector<std::string> getListTitle(int row) const;
    std::vector<std::string> getListText(int row) const;
    std::vector<std::string> getListButton(int row) const;
    std::vector<int> getListButtonCell(int row) const;

private:
    StringManager() = default;
    ~StringManager();

    // The cell, or null (with a log line naming the getter) when the row or the column is missing.
    const engine::Variant* cell(Table table, int row, const std::string& column, const char* getter) const;
    std::string text(Table table, int row, const char* column, const char* getter) const;
    int integer(Table table, int row, const char* column, const char* getter) const;
    std::vector<std::string> textList(Table table, int row, const std::string& column,
                                      const char* getter) const;
    std::vector<int> intList(Table table, int row, const char* column, const char* getter) const;
    engine::Color4B colour(Table table, int row, const char* column, const char* getter) const;

    std::array<engine::VariantList, TABLE_COUNT> tables_;
};
