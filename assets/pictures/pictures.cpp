#include "assets/pictures/pictures.h"

const std::vector<EmbeddedPicture>& embedded_pictures() {
  static const std::vector<EmbeddedPicture> pictures = {
      // {"name", Picture, sizeof Picture},
  };
  return pictures;
}
