/*
 * Lists every embedded picture and text page by name. Each list is built once, as a function-local
 * static on the first call, and returned by reference, so every caller shares the same list.
 */
#include "assets/pictures/pictures.h"

#include "block_picture/block_picture.h"
#include "scene_pictures/scene_pictures.h"
#include "texts/page_texts.h"

const std::vector<EmbeddedPicture>& embedded_pictures() {
  // Each size is sizeof the whole array, so it includes the 778 header and palette bytes ahead of
  // the pixels.
  static const std::vector<EmbeddedPicture> pictures = {
      // {"name", Picture, sizeof Picture[, zoom]},
      {"OpeningPicture1", OpeningPicture1, sizeof OpeningPicture1},
      {"OpeningPicture2", OpeningPicture2, sizeof OpeningPicture2},
      {"RotoPicture", RotoPictureImage, sizeof RotoPictureImage},
      {"RingBitmap", RingBitmapImage, sizeof RingBitmapImage},
      {"PatternTexture", PatternPicture, sizeof PatternPicture},
      {"EmblemImage", EmblemPicture, sizeof EmblemPicture},
      // Its blocks as the screen shows them, 8 x 8 pixels each.
      {"BlockPicture", BlockPictureImage, sizeof BlockPictureImage, 8},
  };
  return pictures;
}

const std::vector<EmbeddedText>& embedded_texts() {
  static const std::vector<EmbeddedText> texts = {
      {"CreditsText", CreditsText, kCreditsLength},
      {"GreetingsText", GreetingsText, kGreetingsLength},
  };
  return texts;
}
