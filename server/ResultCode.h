#pragma once
// The result codes the loopback server puts into "result_code". 0 is success; the game's error watch maps
// 11, 29, 31, 35, 37 to 40 and 92 to their alerts, the town detail screen treats 50 and 80 itself, and the
// diamond purchases 36.
namespace loopback {

enum ResultCode : int {
    kOk = 0,
    kBadRequest = 1,      // body does not decrypt, is not JSON, or the envelope is malformed
    kUnknownCommand = 2,  // no such command
    kBadField = 3,        // a field the command needs is missing or of the wrong kind
    kNotKept = 4,  // the change could not be saved (disk full, the accounts file at its bound): not made
    kSessionError = 11,  // no session, or one the server does not know
    kStaminaShort = 29,
    kNotPossible = 35,      // the request names something that does not exist or cannot be done
    kReceiptCredited = 36,  // BuyStone: the receipt was credited before (its reply may have been missed)
    kDiamondShort = 37,
    kQuestEnded = 38,  // a quest result or give-up without a started quest
    kItemFull = 39,
    kGoldShort = 40,
    kAnimalRelease = 50,  // more animals to release than stand in the town
    kPlantRelease = 80,   // no such plant at that place
    kFriendFull = 92,
};

// Sent as "api_code" with the review check's answer.
constexpr int kReviewApiCode = 101;

}  // namespace loopback
