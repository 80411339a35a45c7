#include "assets/pictures/pictures.h"

#include "block_picture/block_picture.h"
#include "scene_pictures/scene_pictures.h"

const std::vector<EmbeddedPicture>& embedded_pictures() {
  static const std::vector<EmbeddedPicture> pictures = {
      // {"name", Picture, sizeof Picture[, zoom]},
      {"OpeningPicture1", OpeningPicture1, sizeof OpeningPicture1},
      {"OpeningPicture2", OpeningPicture2, sizeof OpeningPicture2},
      {"RotoPicture", RotoPictureImage, sizeof RotoPictureImage},
      // Its blocks as the screen shows them, 8 x 8 pixels each.
      {"BlockPicture", BlockPictureImage, sizeof BlockPictureImage, 8},
  };
  return pictures;
}
