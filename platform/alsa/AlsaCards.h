#pragma once

#include <string>
#include <vector>

namespace mervo {

// The sound cards ALSA knows, in its own order; a card's position in this list is its mixer id.
struct AlsaCard {
  int number = 0;    // ALSA's card number
  std::string name;  // the card's long name
};
std::vector<AlsaCard> AlsaCards();

}  // namespace mervo
