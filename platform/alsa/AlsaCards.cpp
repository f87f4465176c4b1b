/*
 * Lists ALSA's sound cards in ALSA's order, each with its long name when ALSA gives one.
 */
#include "platform/alsa/AlsaCards.h"

#include <alsa/asoundlib.h>

namespace mervo {

std::vector<AlsaCard> AlsaCards() {
  std::vector<AlsaCard> cards;
  int number = -1;
  // Starting at -1 yields the first card; ALSA returns -1 after the last.
  while (snd_card_next(&number) == 0 && number >= 0) {
    char* name = nullptr;
    AlsaCard card{number, {}};
    if (snd_card_get_longname(number, &name) == 0 && name) card.name = name;
    free(name);
    cards.push_back(card);
  }
  return cards;
}

}  // namespace mervo
