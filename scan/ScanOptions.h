// The two choices a search takes from the window's check boxes when it starts
// ("Holen Gerätename", "Test Zelto Service"). The searches copy them once, so
// ticking a box while a search runs changes nothing for that search.
#pragma once

namespace qamo {

struct ScanOptions {
    bool lookUpNames = false;  // reverse name lookup of answering hosts
    bool testService = false;  // TCP connection test to the device-service port
};

}  // namespace qamo
