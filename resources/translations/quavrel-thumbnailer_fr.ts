<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>HelpContent</name>
    <message>
        <source>No help file was named.</source>
        <translation>Aucun fichier d&apos;aide n&apos;a été indiqué.</translation>
    </message>
    <message>
        <source>The help file %1 cannot be found. Reinstall the program to get it back.</source>
        <translation>Le fichier d&apos;aide %1 est introuvable. Réinstallez le programme pour le retrouver.</translation>
    </message>
    <message>
        <source>The help file %1 is a folder, not a file.</source>
        <translation>Le fichier d&apos;aide %1 est un dossier, pas un fichier.</translation>
    </message>
    <message>
        <source>The help file %1 cannot be opened: %2.</source>
        <translation>Le fichier d&apos;aide %1 ne peut pas être ouvert : %2.</translation>
    </message>
    <message>
        <source>The help file %1 is empty. Reinstall the program to get it back.</source>
        <translation>Le fichier d&apos;aide %1 est vide. Réinstallez le programme pour le retrouver.</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Quavrel Thumbnailer Help</source>
        <translation>Aide de Quavrel Thumbnailer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Rechercher :</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Fermer la barre de recherche</translation>
    </message>
    <message>
        <source>Continued from the end</source>
        <translation>Reprise depuis la fin</translation>
    </message>
    <message>
        <source>Continued from the top</source>
        <translation>Reprise depuis le début</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
    </message>
</context>
<context>
    <name>core</name>
    <message>
        <source>the picture could not be read: %1</source>
        <translation>l&apos;image n&apos;a pas pu être lue : %1</translation>
    </message>
    <message>
        <source>%1 could not be saved in %2: %3</source>
        <translation>%1 n&apos;a pas pu être enregistrée dans %2 : %3</translation>
    </message>
    <message>
        <source>%1 of %2 (%3 %)</source>
        <translation>%1 sur %2 (%3 %)</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Twips</source>
        <translation>Twip</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>Pouce</translation>
    </message>
    <message>
        <source>Centimeters</source>
        <translation>Centimètre</translation>
    </message>
    <message>
        <source>Millimeters</source>
        <translation>Millimètre</translation>
    </message>
    <message>
        <source>an unexpected error stopped it (%1)</source>
        <translation>une erreur inattendue l&apos;en a empêchée (%1)</translation>
    </message>
</context>
<context>
    <name>failures</name>
    <message>
        <source>the height given for the thumbnails is 0, so the picture&apos;s proportions cannot be kept.</source>
        <translation>la hauteur indiquée pour les vignettes est 0, les proportions de l&apos;image ne peuvent donc pas être gardées.</translation>
    </message>
    <message>
        <source>the width given for the thumbnails is below zero.</source>
        <translation>la largeur indiquée pour les vignettes est inférieure à zéro.</translation>
    </message>
    <message>
        <source>the height given for the thumbnails is below zero.</source>
        <translation>la hauteur indiquée pour les vignettes est inférieure à zéro.</translation>
    </message>
    <message>
        <source>the width given for the thumbnails is 0.</source>
        <translation>la largeur indiquée pour les vignettes est 0.</translation>
    </message>
    <message>
        <source>the height given for the thumbnails is 0.</source>
        <translation>la hauteur indiquée pour les vignettes est 0.</translation>
    </message>
    <message>
        <source>the file gives the picture no size</source>
        <translation>le fichier ne donne aucune taille à l&apos;image</translation>
    </message>
    <message>
        <source>no thumbnail name can be made from its name.</source>
        <translation>aucun nom de vignette ne peut être formé à partir de son nom.</translation>
    </message>
    <message>
        <source>the file cannot be opened (%1).</source>
        <translation>le fichier ne peut pas être ouvert (%1).</translation>
    </message>
    <message>
        <source>the file is damaged (%1).</source>
        <translation>le fichier est endommagé (%1).</translation>
    </message>
    <message>
        <source>the file %1 cannot be found.</source>
        <translation>le fichier %1 est introuvable.</translation>
    </message>
    <message>
        <source>the program holds no picture named %1.</source>
        <translation>le programme ne contient aucune image nommée %1.</translation>
    </message>
    <message>
        <source>%1 cannot be read by this program.</source>
        <translation>ce programme ne peut pas lire %1.</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>l&apos;image est trop grande pour être chargée (elle fait %1 x %2 pixels, et ce programme charge des images d&apos;au plus %3 millions de pixels et %4 pixels de côté).</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads JPEG pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>l&apos;image est trop grande pour être chargée (elle fait %1 x %2 pixels, et ce programme charge des images JPEG d&apos;au plus %3 millions de pixels et %4 pixels de côté).</translation>
    </message>
    <message>
        <source>the picture is too large to load (it is %1 x %2 pixels, and this program loads progressive JPEG (with its colour sampling) pictures of up to %3 million pixels and %4 pixels a side).</source>
        <translation>l&apos;image est trop grande pour être chargée (elle fait %1 x %2 pixels, et ce programme charge des images JPEG progressives (avec cet échantillonnage des couleurs) d&apos;au plus %3 millions de pixels et %4 pixels de côté).</translation>
    </message>
    <message>
        <source>the file is too large to load (it holds %1 MB).</source>
        <translation>le fichier est trop volumineux pour être chargé (il fait %1 Mo).</translation>
    </message>
    <message>
        <source>the file cannot be read (%1).</source>
        <translation>le fichier ne peut pas être lu (%1).</translation>
    </message>
    <message>
        <source>the picture cannot be stretched (%1).</source>
        <translation>l&apos;image ne peut pas être redimensionnée (%1).</translation>
    </message>
    <message>
        <source>the picture could not be stretched to %1 x %2 pixels.</source>
        <translation>l&apos;image n&apos;a pas pu être redimensionnée à %1 x %2 pixels.</translation>
    </message>
    <message>
        <source>the thumbnail is too large to make (it would be %1 x %2 pixels).</source>
        <translation>la vignette est trop grande pour être créée (elle ferait %1 x %2 pixels).</translation>
    </message>
    <message>
        <source>the thumbnail is too large to make (it would be %1 x %2 pixels, and this program makes thumbnails of up to %3 million pixels and %4 pixels a side).</source>
        <translation>la vignette est trop grande pour être créée (elle ferait %1 x %2 pixels, et ce programme crée des vignettes d&apos;au plus %3 millions de pixels et %4 pixels de côté).</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program %1 cannot be started (%2).</source>
        <translation>les images ne peuvent pas être lues, car le programme de décodage %1 ne peut pas être lancé (%2).</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because this program has too many open files for %1.</source>
        <translation>les images ne peuvent pas être lues, car ce programme a trop de fichiers ouverts pour %1.</translation>
    </message>
    <message>
        <source>there is not enough memory for %1.</source>
        <translation>il n&apos;y a pas assez de mémoire pour %1.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because %1 cannot be made (%2).</source>
        <translation>les images ne peuvent pas être lues, car il est impossible de créer %1 (%2).</translation>
    </message>
    <message>
        <source>the folder of %1 cannot be found.</source>
        <translation>le dossier de %1 est introuvable.</translation>
    </message>
    <message>
        <source>the file %1 would be larger than the system lets a file grow.</source>
        <translation>le fichier %1 dépasserait la taille que le système autorise pour un fichier.</translation>
    </message>
    <message>
        <source>the folder %1 does not exist.</source>
        <translation>le dossier %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>the path %1 is not a folder.</source>
        <translation>le chemin %1 n&apos;est pas un dossier.</translation>
    </message>
    <message>
        <source>the path %1 is a folder.</source>
        <translation>le chemin %1 est un dossier.</translation>
    </message>
    <message>
        <source>the folder %1 cannot be written to.</source>
        <translation>le dossier %1 est protégé en écriture.</translation>
    </message>
    <message>
        <source>the file system refuses the name %1.</source>
        <translation>le système de fichiers refuse le nom %1.</translation>
    </message>
    <message>
        <source>the thumbnail cannot be saved (%1).</source>
        <translation>la vignette ne peut pas être enregistrée (%1).</translation>
    </message>
    <message>
        <source>the file %1 is read-only.</source>
        <translation>le fichier %1 est en lecture seule.</translation>
    </message>
    <message>
        <source>its BMP header has an unknown size of %1 bytes</source>
        <translation>son en-tête BMP a une taille inconnue de %1 octets</translation>
    </message>
    <message>
        <source>its header gives a size of %1 x %2 pixels</source>
        <translation>son en-tête indique une taille de %1 x %2 pixels</translation>
    </message>
    <message>
        <source>its header gives %1 bits per pixel</source>
        <translation>son en-tête indique %1 bits par pixel</translation>
    </message>
    <message>
        <source>an image of the icon has a size of %1 x %2 pixels at %3 bits</source>
        <translation>une image de l&apos;icône a une taille de %1 x %2 pixels en %3 bits</translation>
    </message>
    <message>
        <source>an image of the icon has a size of %1 x %2 pixels</source>
        <translation>une image de l&apos;icône a une taille de %1 x %2 pixels</translation>
    </message>
    <message>
        <source>its picture is %1 x %2 pixels where its header declares %3 x %4</source>
        <translation>son image fait %1 x %2 pixels alors que son en-tête indique %3 x %4</translation>
    </message>
    <message>
        <source>its header gives a size of less than one pixel, %1 x %2 units at %3 units per inch</source>
        <translation>son en-tête indique une taille de moins d&apos;un pixel, %1 x %2 unités à %3 unités par pouce</translation>
    </message>
    <message>
        <source>its %1 cannot be played</source>
        <translation>son %1 ne peut pas être exécuté</translation>
    </message>
    <message>
        <source>record %1 of kind %2</source>
        <translation>enregistrement %1 de type %2</translation>
    </message>
    <message>
        <source>record %1 has an impossible size</source>
        <translation>l&apos;enregistrement %1 a une taille impossible</translation>
    </message>
    <message>
        <source>the picture was not read, because the program is ending.</source>
        <translation>l&apos;image n&apos;a pas été lue, car le programme se termine.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program cannot shut itself off.</source>
        <translation>les images ne peuvent pas être lues, car le programme de décodage ne peut pas s&apos;isoler.</translation>
    </message>
    <message>
        <source>the reader was ended from outside while it read this picture.</source>
        <translation>le processus de lecture a été arrêté de l&apos;extérieur pendant qu&apos;il lisait cette image.</translation>
    </message>
    <message>
        <source>the pictures cannot be read, because the decoding program does not take requests.</source>
        <translation>les images ne peuvent pas être lues, car le programme de décodage n&apos;accepte pas de demandes.</translation>
    </message>
    <message>
        <source>the thumbnail would have no pixels.</source>
        <translation>la vignette n&apos;aurait aucun pixel.</translation>
    </message>
    <message>
        <source>the thumbnail</source>
        <translation>la vignette</translation>
    </message>
    <message>
        <source>the socket to the decoding program</source>
        <translation>le socket vers le programme de décodage</translation>
    </message>
    <message>
        <source>the pipe from the decoding program</source>
        <translation>le tube venant du programme de décodage</translation>
    </message>
    <message>
        <source>the decoding program&apos;s descriptors</source>
        <translation>les descripteurs du programme de décodage</translation>
    </message>
    <message>
        <source>the picture</source>
        <translation>l&apos;image</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>c&apos;est un dossier</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>no picture was asked for.</source>
        <translation>aucune image n&apos;a été demandée.</translation>
    </message>
    <message>
        <source>the picture was not read, because it is no longer wanted.</source>
        <translation>l&apos;image n&apos;a pas été lue, car elle n&apos;est plus demandée.</translation>
    </message>
    <message>
        <source>the picture could not be read.</source>
        <translation>l&apos;image n&apos;a pas pu être lue.</translation>
    </message>
    <message>
        <source>the picture made the reader fail.</source>
        <translation>l&apos;image a fait échouer le processus de lecture.</translation>
    </message>
    <message>
        <source>reading it took too long.</source>
        <translation>sa lecture a pris trop de temps.</translation>
    </message>
    <message>
        <source>reading it needed more memory than a reader may take.</source>
        <translation>sa lecture a demandé plus de mémoire qu&apos;un processus de lecture ne peut en prendre.</translation>
    </message>
    <message>
        <source>the picture has no pixels.</source>
        <translation>l&apos;image n&apos;a aucun pixel.</translation>
    </message>
    <message>
        <source>the picture gets no thumbnail at the size chosen.</source>
        <translation>l&apos;image ne donne aucune vignette à la taille choisie.</translation>
    </message>
    <message>
        <source>the thumbnail has no pixels.</source>
        <translation>la vignette n&apos;a aucun pixel.</translation>
    </message>
    <message>
        <source>it ends before its picture data is complete</source>
        <translation>il se termine avant que ses données d&apos;image soient complètes</translation>
    </message>
    <message>
        <source>its compressed data runs outside the picture</source>
        <translation>ses données compressées débordent de l&apos;image</translation>
    </message>
    <message>
        <source>it uses colours its palette does not hold</source>
        <translation>il utilise des couleurs absentes de sa palette</translation>
    </message>
    <message>
        <source>its BMP header is cut short</source>
        <translation>son en-tête BMP est tronqué</translation>
    </message>
    <message>
        <source>an OS/2 2.x bitmap with Huffman compression</source>
        <translation>un bitmap OS/2 2.x à compression Huffman</translation>
    </message>
    <message>
        <source>its header gives a compression that does not fit its pixels</source>
        <translation>son en-tête indique une compression qui ne convient pas à ses pixels</translation>
    </message>
    <message>
        <source>its colour masks are not valid</source>
        <translation>ses masques de couleur ne sont pas valides</translation>
    </message>
    <message>
        <source>the file is empty.</source>
        <translation>le fichier est vide.</translation>
    </message>
    <message>
        <source>an enhanced metafile (EMF)</source>
        <translation>un métafichier amélioré (EMF)</translation>
    </message>
    <message>
        <source>a PNG picture</source>
        <translation>une image PNG</translation>
    </message>
    <message>
        <source>the file is not a picture (it holds text).</source>
        <translation>le fichier n&apos;est pas une image (il contient du texte).</translation>
    </message>
    <message>
        <source>the file is not a picture of a kind this program reads (JPEG, BMP, GIF, icon or metafile).</source>
        <translation>le fichier n&apos;est pas une image d&apos;un type que ce programme lit (JPEG, BMP, GIF, icône ou métafichier).</translation>
    </message>
    <message>
        <source>the thumbnail has no size.</source>
        <translation>la vignette n&apos;a aucune taille.</translation>
    </message>
    <message>
        <source>a 12-bit JPEG</source>
        <translation>un JPEG 12 bits</translation>
    </message>
    <message>
        <source>its picture data ends early or is corrupt</source>
        <translation>ses données d&apos;image s&apos;arrêtent trop tôt ou sont corrompues</translation>
    </message>
    <message>
        <source>a JPEG picture with 12 (or other than 8) bits per sample</source>
        <translation>une image JPEG à 12 bits (ou à un autre nombre que 8) par échantillon</translation>
    </message>
    <message>
        <source>this kind of JPEG compression (lossless or hierarchical)</source>
        <translation>ce type de compression JPEG (sans perte ou hiérarchique)</translation>
    </message>
    <message>
        <source>there is not enough memory to load the picture.</source>
        <translation>il n&apos;y a pas assez de mémoire pour charger l&apos;image.</translation>
    </message>
    <message>
        <source>its GIF header is cut short</source>
        <translation>son en-tête GIF est tronqué</translation>
    </message>
    <message>
        <source>it holds no picture</source>
        <translation>il ne contient aucune image</translation>
    </message>
    <message>
        <source>its data is corrupt</source>
        <translation>ses données sont corrompues</translation>
    </message>
    <message>
        <source>its icon header is cut short</source>
        <translation>son en-tête d&apos;icône est tronqué</translation>
    </message>
    <message>
        <source>it holds no image</source>
        <translation>il ne contient aucune image</translation>
    </message>
    <message>
        <source>an image of the icon lies outside the file</source>
        <translation>une image de l&apos;icône se trouve hors du fichier</translation>
    </message>
    <message>
        <source>an image of the icon is larger than its directory declares</source>
        <translation>une image de l&apos;icône est plus grande que ne l&apos;indique le répertoire de l&apos;icône</translation>
    </message>
    <message>
        <source>its picture data cannot be read</source>
        <translation>ses données d&apos;image ne peuvent pas être lues</translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>le disque est plein.</translation>
    </message>
    <message>
        <source>the disk could not be written to (an input or output error).</source>
        <translation>l&apos;écriture sur le disque a échoué (une erreur d&apos;entrée-sortie).</translation>
    </message>
    <message>
        <source>there is no thumbnail to save.</source>
        <translation>il n&apos;y a aucune vignette à enregistrer.</translation>
    </message>
    <message>
        <source>there is no picture to save.</source>
        <translation>il n&apos;y a aucune image à enregistrer.</translation>
    </message>
    <message>
        <source>the picture is too large for a BMP file.</source>
        <translation>l&apos;image est trop grande pour un fichier BMP.</translation>
    </message>
    <message>
        <source>the thumbnail has no file name.</source>
        <translation>la vignette n&apos;a pas de nom de fichier.</translation>
    </message>
    <message>
        <source>there is not enough memory to save it.</source>
        <translation>il n&apos;y a pas assez de mémoire pour l&apos;enregistrer.</translation>
    </message>
    <message>
        <source>there is not enough memory to stretch the picture.</source>
        <translation>il n&apos;y a pas assez de mémoire pour redimensionner l&apos;image.</translation>
    </message>
    <message>
        <source>metafiles cannot be drawn, because the fonts they need are not installed (the Debian package fonts-urw-base35).</source>
        <translation>les métafichiers ne peuvent pas être dessinés, car les polices dont ils ont besoin ne sont pas installées (le paquet Debian fonts-urw-base35).</translation>
    </message>
    <message>
        <source>there is not enough memory to draw the metafile.</source>
        <translation>il n&apos;y a pas assez de mémoire pour dessiner le métafichier.</translation>
    </message>
    <message>
        <source>its header gives 0 units per inch</source>
        <translation>son en-tête indique 0 unité par pouce</translation>
    </message>
    <message>
        <source>its header gives an empty frame</source>
        <translation>son en-tête indique un cadre vide</translation>
    </message>
    <message>
        <source>it draws nothing</source>
        <translation>il ne dessine rien</translation>
    </message>
    <message>
        <source>the metafile cannot be drawn, because the metafile library could not start.</source>
        <translation>le métafichier ne peut pas être dessiné, car la bibliothèque de métafichiers n&apos;a pas pu démarrer.</translation>
    </message>
    <message>
        <source>its metafile header is not valid</source>
        <translation>son en-tête de métafichier n&apos;est pas valide</translation>
    </message>
    <message>
        <source>it ends before its last record</source>
        <translation>il se termine avant son dernier enregistrement</translation>
    </message>
    <message>
        <source>it takes too long to draw</source>
        <translation>il est trop long à dessiner</translation>
    </message>
    <message>
        <source>its records cannot be played</source>
        <translation>ses enregistrements ne peuvent pas être exécutés</translation>
    </message>
    <message>
        <source>its metafile header is cut short</source>
        <translation>son en-tête de métafichier est tronqué</translation>
    </message>
    <message>
        <source>the pixels cannot be handed over, because the shared memory is missing.</source>
        <translation>les pixels ne peuvent pas être transmis, car la mémoire partagée est absente.</translation>
    </message>
</context>
<context>
    <name>forms</name>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>Thanx for using our thumbnailer! Watch this URL for more free stuff from the friendly folks at Brelvanta.<byte value="xd"/>
<byte value="xd"/>
Pellorin<byte value="xd"/>
Brelvanta</source>
        <translation>Merci d&apos;utiliser notre créateur de vignettes ! Suivez cette adresse pour d&apos;autres programmes libres des sympathiques gens de Brelvanta.<byte value="xd"/>
<byte value="xd"/>
Pellorin<byte value="xd"/>
Brelvanta</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>Adresse web</translation>
    </message>
</context>
<context>
    <name>frmExport</name>
    <message>
        <source>Creating Thumbnails...</source>
        <translation>Création des vignettes...</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Exporting To %1 as...</source>
        <translation>Export vers %1 sous...</translation>
    </message>
    <message>
        <source>Thumbnails exported...</source>
        <translation>Vignettes exportées...</translation>
    </message>
    <message>
        <source>No thumbnails exported...</source>
        <translation>Aucune vignette exportée...</translation>
    </message>
    <message>
        <source>Thumbnails exported with errors...</source>
        <translation>Vignettes exportées avec des erreurs...</translation>
    </message>
    <message>
        <source>Procedure Completed</source>
        <translation>Opération terminée</translation>
    </message>
    <message>
        <source>Completed with errors</source>
        <translation>Terminé avec des erreurs</translation>
    </message>
    <message>
        <source>Thanx !</source>
        <translation>Merci !</translation>
    </message>
    <message>
        <source>The thumbnail could not be made:</source>
        <translation>La vignette n&apos;a pas pu être créée :</translation>
    </message>
    <message>
        <source>None of the %1 thumbnails could be made:</source>
        <translation>Aucune des %1 vignettes n&apos;a pu être créée :</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails could not be made:</source>
        <translation>
            <numerusform>%n vignette sur %1 n&apos;a pas pu être créée :</numerusform>
            <numerusform>%n vignettes sur %1 n&apos;ont pas pu être créées :</numerusform>
        </translation>
    </message>
    <message>
        <source>... and %1 more picture.</source>
        <translation>... et %1 autre image.</translation>
    </message>
    <message>
        <source>... and %1 more pictures.</source>
        <translation>... et %1 autres images.</translation>
    </message>
    <message>
        <source>Do you really want to abort the creation of the thumbnails?</source>
        <translation>Voulez-vous vraiment interrompre la création des vignettes ?</translation>
    </message>
    <message>
        <source>Exporting To </source>
        <translation>Export vers </translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Interrompre</translation>
    </message>
</context>
<context>
    <name>frmGraphical</name>
    <message>
        <source>Define the size graphically</source>
        <translation>Définir la taille graphiquement</translation>
    </message>
    <message>
        <source>%1  x  %2 %3</source>
        <translation>%1  x  %2 %3</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Drives</source>
        <translation>Lecteurs</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10 %</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20 %</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30 %</translation>
    </message>
    <message>
        <source>40%</source>
        <translation>40 %</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50 %</translation>
    </message>
    <message>
        <source>60%</source>
        <translation>60 %</translation>
    </message>
    <message>
        <source>70%</source>
        <translation>70 %</translation>
    </message>
    <message>
        <source>80%</source>
        <translation>80 %</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Échelle</translation>
    </message>
    <message>
        <source>Manual size</source>
        <translation>Taille à la main</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Larg.</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Haut.</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Unité</translation>
    </message>
    <message>
        <source>Brelvanta Thumbnailer<byte value="xd"/>
<byte value="xd"/>
F1 for help</source>
        <translation>Brelvanta Thumbnailer<byte value="xd"/>
<byte value="xd"/>
F1 pour l&apos;aide</translation>
    </message>
    <message>
        <source>ERROR!</source>
        <translation>ERREUR !</translation>
    </message>
    <message>
        <source>No images to create thumbnails for!</source>
        <translation>Aucune image dont créer des vignettes !</translation>
    </message>
    <message>
        <source>You have to select a scale for the thumbnails!</source>
        <translation>Vous devez choisir une échelle pour les vignettes !</translation>
    </message>
    <message>
        <source>Missing or invalid dimensions for thumbnail!</source>
        <translation>Dimensions de vignette manquantes ou non valides !</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Sélection</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Thumbnail  Settings</source>
        <translation>Réglages des vignettes</translation>
    </message>
    <message>
        <source>Thumbnails Size</source>
        <translation>Taille des vignettes</translation>
    </message>
    <message>
        <source>Define using scale...</source>
        <translation>Par échelle...</translation>
    </message>
    <message>
        <source>or define manually...</source>
        <translation>ou à la main...</translation>
    </message>
    <message>
        <source>Graphical</source>
        <translation>Graphique</translation>
    </message>
    <message>
        <source>Preserve Aspect Ratio</source>
        <translation>Garder les proportions</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>Create Website</source>
        <translation>Créer un site web</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
</context>
<context>
    <name>quavrel-help</name>
    <message>
        <source>Usage: quavrel-help [FILE] [--contents]
Show FILE, a help file of the Quavrel Thumbnailer wizard, in a window of its
own; without FILE, the wizard&apos;s own help file. The wizard starts it when F1 is
pressed. Started again for the same file, it brings the open window to the
front instead of opening another.

      --contents   open the file at its contents (the only way it opens)
      --help       show this help and exit
      --version    show the version and exit
</source>
        <extracomment>A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines and the options.</extracomment>
        <translation>Usage : quavrel-help [FICHIER] [--contents]
Affiche FICHIER, un fichier d&apos;aide de l&apos;assistant Quavrel Thumbnailer, dans une
fenêtre à lui ; sans FICHIER, le fichier d&apos;aide de l&apos;assistant. L&apos;assistant le
lance quand on appuie sur F1. Relancé pour le même fichier, il ramène la
fenêtre ouverte au premier plan au lieu d&apos;en ouvrir une autre.

      --contents   ouvrir le fichier à son sommaire (il ne s&apos;ouvre que là)
      --help       afficher cette aide et quitter
      --version    afficher la version et quitter
</translation>
    </message>
</context>
<context>
    <name>quavrel-thumbnailer</name>
    <message>
        <source>Usage: quavrel-thumbnailer [PICTURE]...
Start the Quavrel Thumbnailer wizard, which makes BMP thumbnails of JPEG, BMP,
GIF, icon and Windows metafile pictures. Given PICTUREs, as a file manager
gives them, it opens in the folder of the first one with the named pictures of
that folder selected.

      --help       show this help and exit
      --version    show the version and exit

quavrel-thumbnails makes the same thumbnails from the command line, without a
window.
</source>
        <extracomment>A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines and the options.</extracomment>
        <translation>Usage : quavrel-thumbnailer [IMAGE]...
Lance l&apos;assistant Quavrel Thumbnailer, qui fait des vignettes BMP d&apos;images JPEG,
BMP, GIF, d&apos;icônes et de métafichiers Windows. Avec des IMAGES, telles qu&apos;un
gestionnaire de fichiers les donne, il s&apos;ouvre dans le dossier de la première,
les images nommées de ce dossier sélectionnées.

      --help       afficher cette aide et quitter
      --version    afficher la version et quitter

quavrel-thumbnails fait les mêmes vignettes en ligne de commande, sans
fenêtre.
</translation>
    </message>
</context>
<context>
    <name>quavrel-thumbnails</name>
    <message>
        <source>Try &apos;quavrel-thumbnails --help&apos; for more information.
</source>
        <translation>Pour en savoir plus, faites &apos;quavrel-thumbnails --help&apos;.
</translation>
    </message>
    <message>
        <source>invalid unit %1: choose pixels, twips, inches, centimeters or millimeters</source>
        <extracomment>The unit names are the values the option takes: they stay in English.</extracomment>
        <translation>unité %1 non valide : choisissez pixels, twips, inches, centimeters ou millimeters</translation>
    </message>
    <message>
        <source>the output folder is empty</source>
        <translation>le dossier de sortie est vide</translation>
    </message>
    <message>
        <source>invalid number of jobs %1: give a whole number from 1 to %2</source>
        <translation>nombre de tâches %1 non valide : donnez un entier de 1 à %2</translation>
    </message>
    <message>
        <source>invalid resolution %1: give dots per inch from 1 to 9600</source>
        <translation>résolution %1 non valide : donnez des points par pouce de 1 à 9600</translation>
    </message>
    <message>
        <source>--quiet and --verbose cannot be used together</source>
        <translation>--quiet et --verbose ne peuvent pas être utilisées ensemble</translation>
    </message>
    <message>
        <source>--scale cannot be used with --width, --height or --keep-proportions</source>
        <translation>--scale ne peut pas être utilisée avec --width, --height ou --keep-proportions</translation>
    </message>
    <message>
        <source>invalid percentage %1: give a whole number from 1 to 100</source>
        <translation>pourcentage %1 non valide : donnez un entier de 1 à 100</translation>
    </message>
    <message>
        <source>give both --width and --height</source>
        <translation>donnez à la fois --width et --height</translation>
    </message>
    <message>
        <source>invalid width %1: give a number above 0 (at least one twip, at most 2147483647 twips)</source>
        <translation>largeur %1 non valide : donnez un nombre supérieur à 0 (au moins un twip, au plus 2147483647 twips)</translation>
    </message>
    <message>
        <source>invalid height %1: give a number above 0 (at least one twip, at most 2147483647 twips)</source>
        <translation>hauteur %1 non valide : donnez un nombre supérieur à 0 (au moins un twip, au plus 2147483647 twips)</translation>
    </message>
    <message>
        <source>no size given: use --scale, or --width and --height</source>
        <translation>aucune taille indiquée : utilisez --scale, ou --width et --height</translation>
    </message>
    <message>
        <source>no pictures given</source>
        <translation>aucune image indiquée</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>reste %1</translation>
    </message>
    <message>
        <source>the folder could not be made: %1</source>
        <translation>le dossier n&apos;a pas pu être créé : %1</translation>
    </message>
    <message numerus="yes">
        <source>stopped: %n of %1 thumbnails written</source>
        <translation>
            <numerusform>arrêté : %n vignette sur %1 écrite</numerusform>
            <numerusform>arrêté : %n vignettes sur %1 écrites</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails could not be made</source>
        <translation>
            <numerusform>%n vignette sur %1 n&apos;a pas pu être créée</numerusform>
            <numerusform>%n vignettes sur %1 n&apos;ont pas pu être créées</numerusform>
        </translation>
    </message>
    <message>
        <source>the folder cannot be read: %1</source>
        <translation>le dossier ne peut pas être lu : %1</translation>
    </message>
    <message>
        <source>no pictures in %1</source>
        <translation>aucune image dans %1</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2 and %3 other picture; none is made.</source>
        <translation>sa vignette %1 serait aussi faite à partir de %2 et de %3 autre image ; aucune n&apos;est faite.</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2 and %3 other pictures; none is made.</source>
        <translation>sa vignette %1 serait aussi faite à partir de %2 et de %3 autres images ; aucune n&apos;est faite.</translation>
    </message>
    <message>
        <source>its thumbnail %1 would also be made from %2; neither is made.</source>
        <translation>sa vignette %1 serait aussi faite à partir de %2 ; aucune des deux n&apos;est faite.</translation>
    </message>
    <message>
        <source>its thumbnail would replace %1, which this run also reads; it is not made.</source>
        <translation>sa vignette remplacerait %1, que cette série lit aussi ; elle n&apos;est pas faite.</translation>
    </message>
    <message>
        <source>memory exhausted</source>
        <translation>mémoire épuisée</translation>
    </message>
    <message>
        <source>an unexpected error stopped it</source>
        <translation>une erreur inattendue l&apos;a arrêtée</translation>
    </message>
    <message>
        <source>the manifest cannot be written: %1</source>
        <translation>le manifeste ne peut pas être écrit : %1</translation>
    </message>
    <message>
        <source>the list of pictures is empty</source>
        <translation>la liste des images est vide</translation>
    </message>
    <message>
        <source>the manifest&apos;s name is empty</source>
        <translation>le nom du manifeste est vide</translation>
    </message>
    <message>
        <source>--null is for the names of --files-from</source>
        <translation>--null vaut pour les noms de --files-from</translation>
    </message>
    <message>
        <source>--manifest=- and --verbose cannot be used together: both write to standard output</source>
        <translation>--manifest=- et --verbose ne peuvent pas être utilisées ensemble : toutes deux écrivent sur la sortie standard</translation>
    </message>
    <message>
        <source>Usage: quavrel-thumbnails [OPTION]... PICTURE|FOLDER...
  or:  quavrel-thumbnails [OPTION]... --files-from=LIST [PICTURE|FOLDER]...
Make a thumbnail of each PICTURE, and of each picture in each FOLDER, as 24-bit
BMP files named thumbnail_NAME.bmp (NAME: the picture&apos;s name less its
extension), the way the Quavrel Thumbnailer wizard makes them from the same
choices.

A FOLDER stands for its pictures of the five kinds, by their extensions .jpg,
.jpeg, .jpe, .jfif, .bmp, .dib, .gif, .ico and .wmf (letter case ignored,
hidden files left out), in the wizard&apos;s order; files of the thumbnails&apos; names
in the destination are left out. A PICTURE named on its own is read whatever
its name.

Size (one of the two is needed):
  -s, --scale=P            P percent of each picture (a whole number, 1 to 100)
  -W, --width=W            the thumbnails&apos; width, in the unit of --unit
  -H, --height=H           the thumbnails&apos; height, in the unit of --unit
  -u, --unit=UNIT          pixels (the default), twips, inches, centimeters or
                             millimeters (px, tw, in, cm, mm)
  -k, --keep-proportions   fit each picture inside W x H with its own proportions
      --dpi=D              dots per inch that join pixels and the other units
                             and that the BMP files record (default 96)

Pictures:
  -r, --recursive          walk the folders&apos; sub-folders too (not links to
                             folders); each thumbnail goes to its picture&apos;s
                             path below the folder, below DIR
  -T, --files-from=LIST    read more pictures and folders from LIST, one a line
                             (-: standard input)
  -0, --null               the names in LIST are separated by NUL bytes, as
                             find -print0 writes them
      --update             keep a thumbnail that is newer than its picture and
                             has the size these settings give it

Output:
  -o, --output=DIR         write the thumbnails into DIR, made when missing
                             (default: the current folder)
  -j, --jobs=N             read N pictures at a time, each in a helper process
                             (default: one per core; never more helpers
                             than there are pictures)
      --manifest=FILE      write a line for each picture to FILE (-: standard
                             output) as the run goes: picture, thumbnail,
                             status (written, skipped or failed), width,
                             height and reason, separated by tabs
  -q, --quiet              print nothing but failures
  -v, --verbose            print a line for each thumbnail written or kept
  -h, --help               show this help and exit
  -V, --version            show the version and exit

Two pictures that would get the same thumbnail are both refused, and neither
replaces the other; a picture whose thumbnail would replace another picture of
the run is refused too. A thumbnail of the same name from an earlier run is
replaced (or kept, with --update). On a terminal a progress line is shown on
standard error. Each picture that fails is named there with the reason.

Exit status:
  0    every thumbnail was written or kept
  1    some picture failed (all the others were tried), a folder held no
         pictures, or the destination or the output could not be written
  2    the command line is wrong
  130  interrupted (Ctrl+C): the pictures in progress were finished, no
         partial file is left

Examples:
  quavrel-thumbnails --scale 25 --output thumbs ~/Pictures
  quavrel-thumbnails -s 25 --recursive --update -o ~/thumbs ~/Pictures
  find ~/Pictures -name &apos;*.jpg&apos; -newer stamp -print0 |
    quavrel-thumbnails -s 25 --null --files-from=- -o thumbs
  quavrel-thumbnails -W 64 -H 64 -k -o icons logo.bmp
  quavrel-thumbnails --width 3 --height 2 --unit cm --dpi 300 photo.jpg
</source>
        <extracomment>A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines. The options, the unit names, the file kinds, the status words and the examples stay as they are.</extracomment>
        <translation>Usage : quavrel-thumbnails [OPTION]... IMAGE|DOSSIER...
   ou : quavrel-thumbnails [OPTION]... --files-from=LISTE [IMAGE|DOSSIER]...
Fait une vignette de chaque IMAGE, et de chaque image de chaque DOSSIER, en
fichiers BMP 24 bits nommés thumbnail_NOM.bmp (NOM : le nom de l&apos;image sans
son extension), comme l&apos;assistant Quavrel Thumbnailer les fait à partir des
mêmes choix.

Un DOSSIER vaut pour ses images des cinq types, reconnues à leurs extensions
.jpg, .jpeg, .jpe, .jfif, .bmp, .dib, .gif, .ico et .wmf (sans distinction de
casse, fichiers cachés exclus), dans l&apos;ordre de l&apos;assistant ; les fichiers qui
portent les noms des vignettes dans la destination sont laissés de côté. Une
IMAGE nommée seule est lue quel que soit son nom.

Taille (l&apos;une des deux est nécessaire) :
  -s, --scale=P            P pour cent de chaque image (un entier de 1 à 100)
  -W, --width=W            la largeur des vignettes, dans l&apos;unité de --unit
  -H, --height=H           la hauteur des vignettes, dans l&apos;unité de --unit
  -u, --unit=UNITÉ         pixels (par défaut), twips, inches, centimeters ou
                             millimeters (px, tw, in, cm, mm)
  -k, --keep-proportions   faire tenir chaque image dans W x H, ses proportions
                             gardées
      --dpi=D              points par pouce entre les pixels et les autres
                             unités, inscrits dans les fichiers BMP (96 par
                             défaut)

Images :
  -r, --recursive          parcourir aussi les sous-dossiers des dossiers (pas
                             les liens vers des dossiers) ; chaque vignette va
                             au chemin de son image sous le dossier, sous DEST
  -T, --files-from=LISTE   lire d&apos;autres images et dossiers dans LISTE, un par
                             ligne (- : l&apos;entrée standard)
  -0, --null               les noms de LISTE sont séparés par des octets NUL,
                             comme find -print0 les écrit
      --update             garder une vignette plus récente que son image et
                             qui a la taille que donnent ces réglages

Sortie :
  -o, --output=DEST        écrire les vignettes dans DEST, créé s&apos;il manque
                             (par défaut : le dossier courant)
  -j, --jobs=N             lire N images à la fois, chacune dans un processus
                             auxiliaire (défaut : un par cœur ; jamais plus
                             de processus que d&apos;images)
      --manifest=FICHIER   écrire une ligne par image dans FICHIER (- : la
                             sortie standard) au fil de la série : image,
                             vignette, état (written, skipped ou failed),
                             largeur, hauteur et raison, séparées par des
                             tabulations
  -q, --quiet              n&apos;afficher que les échecs
  -v, --verbose            afficher une ligne par vignette écrite ou gardée
  -h, --help               afficher cette aide et quitter
  -V, --version            afficher la version et quitter

Deux images qui recevraient la même vignette sont refusées toutes les deux, et
aucune ne remplace l&apos;autre ; une image dont la vignette remplacerait une autre
image de la série est refusée aussi. Une vignette du même nom venant d&apos;une
série précédente est remplacée (ou gardée, avec --update). Sur un terminal, une
ligne de progression s&apos;affiche sur la sortie d&apos;erreur. Chaque image en échec y
est nommée avec la raison.

Code de sortie :
  0    toutes les vignettes ont été écrites ou gardées
  1    une image a échoué (toutes les autres ont été tentées), un dossier ne
         contenait pas d&apos;image, ou la destination ou la sortie n&apos;a pas pu
         être écrite
  2    la ligne de commande est erronée
  130  interrompu (Ctrl+C) : les images en cours ont été terminées, aucun
         fichier partiel ne reste

Exemples :
  quavrel-thumbnails --scale 25 --output thumbs ~/Pictures
  quavrel-thumbnails -s 25 --recursive --update -o ~/thumbs ~/Pictures
  find ~/Pictures -name &apos;*.jpg&apos; -newer stamp -print0 |
    quavrel-thumbnails -s 25 --null --files-from=- -o thumbs
  quavrel-thumbnails -W 64 -H 64 -k -o icons logo.bmp
  quavrel-thumbnails --width 3 --height 2 --unit cm --dpi 300 photo.jpg
</translation>
    </message>
    <message>
        <source>the list cannot be read: %1</source>
        <translation>la liste ne peut pas être lue : %1</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 thumbnails written</source>
        <translation>
            <numerusform>%n vignette sur %1 écrite</numerusform>
            <numerusform>%n vignettes sur %1 écrites</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n up to date</source>
        <translation>
            <numerusform>, %n à jour</numerusform>
            <numerusform>, %n à jour</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n could not be made</source>
        <translation>
            <numerusform>, %n n&apos;a pas pu être créée</numerusform>
            <numerusform>, %n n&apos;ont pas pu être créées</numerusform>
        </translation>
    </message>
    <message>
        <source> (%1 thumbnail of the destination left out)</source>
        <translation> (%1 vignette de la destination laissée de côté)</translation>
    </message>
    <message>
        <source> (%1 thumbnails of the destination left out)</source>
        <translation> (%1 vignettes de la destination laissées de côté)</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>entrée standard</translation>
    </message>
    <message>
        <source>write error: %1</source>
        <translation>erreur d&apos;écriture : %1</translation>
    </message>
    <message>
        <source>the folder cannot be opened: %1</source>
        <translation>le dossier ne peut pas être ouvert : %1</translation>
    </message>
    <message>
        <source>the folder cannot be written to: %1</source>
        <translation>le dossier est protégé en écriture : %1</translation>
    </message>
    <message>
        <source>the file %1 belongs to another user, and in this folder only a file&apos;s owner may replace it.</source>
        <translation>le fichier %1 appartient à un autre utilisateur, et dans ce dossier seul le propriétaire d&apos;un fichier peut le remplacer.</translation>
    </message>
    <message>
        <source>the name %1 can be written only where /proc is mounted.</source>
        <translation>le nom %1 ne peut être écrit que là où /proc est monté.</translation>
    </message>
    <message>
        <source>the folder %1 could not be made (%2).</source>
        <translation>le dossier %1 n&apos;a pas pu être créé (%2).</translation>
    </message>
    <message>
        <source>the path %1 is a link, and thumbnails are written only inside the destination.</source>
        <translation>le chemin %1 est un lien, et les vignettes ne sont écrites qu&apos;à l&apos;intérieur de la destination.</translation>
    </message>
    <message>
        <source>the folder %1 cannot be opened (%2).</source>
        <translation>le dossier %1 ne peut pas être ouvert (%2).</translation>
    </message>
</context>
</TS>
