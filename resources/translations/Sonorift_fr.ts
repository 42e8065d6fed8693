<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>Collez ici vos liens Apple Music...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>Choisir le dossier de sortie...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>À propos de Sonorift</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>Aucune conversion en cours

Ajoutez des liens musicaux depuis la page Musique</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Convertisseur Apple Music</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  Musique</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  En cours</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  Terminés</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  Réglages</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Convertisseur Apple Music</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Téléchargez et convertissez titres, albums et playlists Apple Music en MP3 et plus !</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artiste</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>Impossible d&apos;écrire dans le dossier de sortie : %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Téléchargement...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>Impossible de lancer yt-dlp : %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>Traitement des métadonnées...</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>Téléchargement de la pochette...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>Conversion en %1...</translation>
    </message>
</context>
</TS>
