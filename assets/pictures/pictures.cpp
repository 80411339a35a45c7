#include "assets/pictures/pictures.h"

#include "scene_pictures/scene_pictures.h"
#include "texts/page_texts.h"

const std::vector<EmbeddedPicture>& embedded_pictures() {
  static const std::vector<EmbeddedPicture> pictures = {
      // {"name", Picture, sizeof Picture},
      {"OpeningPicture1", OpeningPicture1, sizeof OpeningPicture1},
      {"OpeningPicture2", OpeningPicture2, sizeof OpeningPicture2},
      {"RotoPicture", RotoPictureImage, sizeof RotoPictureImage},
      {"RingBitmap", RingBitmapImage, sizeof RingBitmapImage},
      {"PatternTexture", PatternPicture, sizeof PatternPicture},
      {"EmblemImage", EmblemPicture, sizeof EmblemPicture},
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
