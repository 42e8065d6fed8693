<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>AppleMusicTokenManager</name>
    <message>
        <source>No answer within %1 s</source>
        <translation>%1초 안에 응답이 없습니다</translation>
    </message>
</context>
<context>
    <name>CustomTitleBar</name>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>지원</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>언어 변경됨</translation>
    </message>
    <message>
        <source>Language has been changed.

The application will restart now.</source>
        <translation>언어가 변경되었습니다.

이제 애플리케이션을 다시 시작합니다.</translation>
    </message>
    <message>
        <source>Change Language</source>
        <translation>언어 변경</translation>
    </message>
    <message>
        <source>The new language takes effect after a restart, which stops the %1 downloads in progress.

Restart now?</source>
        <translation>새 언어는 다시 시작한 후에 적용되며, 다시 시작하면 진행 중인 다운로드 %1개가 중지됩니다.

지금 다시 시작할까요?</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>Output Settings</source>
        <translation>출력 설정</translation>
    </message>
    <message>
        <source>🎵 Output Format</source>
        <translation>🎵 출력 형식</translation>
    </message>
    <message>
        <source>Audio Format</source>
        <translation>오디오 형식</translation>
    </message>
    <message>
        <source>Most compatible</source>
        <translation>호환성 최고</translation>
    </message>
    <message>
        <source>Lossless quality</source>
        <translation>무손실 음질</translation>
    </message>
    <message>
        <source>Apple devices</source>
        <translation>Apple 기기용</translation>
    </message>
    <message>
        <source>iTunes format</source>
        <translation>iTunes 형식</translation>
    </message>
    <message>
        <source>Uncompressed</source>
        <translation>비압축</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>음질:</translation>
    </message>
    <message>
        <source>Best (320 kbps)</source>
        <translation>최고 (320 kbps)</translation>
    </message>
    <message>
        <source>High (256 kbps)</source>
        <translation>높음 (256 kbps)</translation>
    </message>
    <message>
        <source>Medium (192 kbps)</source>
        <translation>중간 (192 kbps)</translation>
    </message>
    <message>
        <source>Standard (128 kbps)</source>
        <translation>표준 (128 kbps)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>시작</translation>
    </message>
</context>
<context>
    <name>LinkManager</name>
    <message>
        <source>配置错误</source>
        <translation>구성 오류</translation>
    </message>
    <message>
        <source>无法加载页面链接。

请联系技术支持或重新安装软件。</source>
        <translation>페이지 링크를 불러올 수 없습니다.

기술 지원팀에 문의하거나 소프트웨어를 다시 설치하세요.</translation>
    </message>
    <message>
        <source>无法打开浏览器</source>
        <translation>브라우저를 열 수 없음</translation>
    </message>
    <message>
        <source>无法打开默认浏览器。

请手动复制链接访问：
%1</source>
        <translation>기본 브라우저를 열 수 없습니다.

다음 링크를 직접 복사해 방문하세요:
%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Paste Apple music link(s) here...</source>
        <translation>여기에 Apple Music 링크를 붙여넣으세요...</translation>
    </message>
    <message>
        <source>Select output folder...</source>
        <translation>출력 폴더 선택...</translation>
    </message>
    <message>
        <source>About Sonorift</source>
        <translation>Sonorift 정보</translation>
    </message>
    <message>
        <source>No conversion task

Add some music URLs starting from the music page</source>
        <translation>변환 작업이 없습니다

음악 페이지에서 음악 링크를 추가하세요</translation>
    </message>
    <message>
        <source>Quillon - Apple Music Converter</source>
        <translation>Quillon - Apple Music 변환기</translation>
    </message>
    <message>
        <source>  🎵  Music</source>
        <translation>  🎵  음악</translation>
    </message>
    <message>
        <source>  🔄  Converting</source>
        <translation>  🔄  변환 중</translation>
    </message>
    <message>
        <source>  ✅  Converted</source>
        <translation>  ✅  변환 완료</translation>
    </message>
    <message>
        <source>  ⚙️  Settings</source>
        <translation>  ⚙️  설정</translation>
    </message>
    <message>
        <source>Apple Music Converter</source>
        <translation>Apple Music 변환기</translation>
    </message>
    <message>
        <source>Seamlessly Download &amp; Convert Apple Music: Songs, Albums, Playlists to MP3 and More!</source>
        <translation>Apple Music의 노래, 앨범, 플레이리스트를 MP3 등으로 간편하게 변환!</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>찾아보기</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>다운로드 시작</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>제목</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>아티스트</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>앨범</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>재생 시간</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>선택 삭제</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>请至少选择一项！</source>
        <translation>하나 이상 선택하세요!</translation>
    </message>
    <message>
        <source>清空所有</source>
        <translation>선택 삭제</translation>
    </message>
    <message>
        <source>确定要删除 %1 个选中项吗？</source>
        <translation>선택한 %1개 항목을 삭제할까요?</translation>
    </message>
    <message>
        <source>总共: %1 | 已加载: %2 | 已选: %3</source>
        <translation>전체: %1 | 불러옴: %2 | 선택: %3</translation>
    </message>
    <message>
        <source>选择保存路径</source>
        <translation>저장 위치 선택</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>주의</translation>
    </message>
    <message>
        <source>Links are still being resolved. Please wait until the current batch has started.</source>
        <translation>아직 링크를 분석하고 있습니다. 현재 작업이 시작될 때까지 기다려 주세요.</translation>
    </message>
    <message>
        <source>请输入歌曲或播放列表 URL！</source>
        <translation>노래 또는 플레이리스트 URL을 입력하세요!</translation>
    </message>
    <message>
        <source>请选择保存位置！</source>
        <translation>저장 위치를 선택하세요!</translation>
    </message>
    <message>
        <source>无效的 URL</source>
        <translation>잘못된 URL</translation>
    </message>
    <message>
        <source>未找到有效的 Apple music URL！请检查您的 URL。</source>
        <translation>유효한 Apple Music URL을 찾을 수 없습니다! URL을 확인하세요.</translation>
    </message>
    <message>
        <source>解析失败</source>
        <translation>분석 실패</translation>
    </message>
    <message>
        <source>无法从 %1 个 URL 解析任何歌曲。

可能的原因：
• 歌曲受 DRM 保护
• URL 无效或已过期
• 请尝试其他歌曲或检查您的链接。</source>
        <translation>%1개의 URL에서 노래를 가져오지 못했습니다.

가능한 원인:
• 노래가 DRM으로 보호됨
• URL이 잘못되었거나 만료됨
• 다른 노래를 시도하거나 링크를 확인하세요.</translation>
    </message>
    <message>
        <source>正在解析 URL</source>
        <translation>URL 분석 중</translation>
    </message>
    <message>
        <source>正在分析 %1 个音乐源</source>
        <translation>음악 소스 %1개 분석 중</translation>
    </message>
    <message>
        <source>正在解析 URL %1/%2</source>
        <translation>URL 분석 중 %1/%2</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>다운로드 대기 중...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>다운로드 중...</translation>
    </message>
    <message>
        <source>Download completed</source>
        <translation>다운로드 완료</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>다운로드 실패</translation>
    </message>
    <message>
        <source>Downloads in Progress</source>
        <translation>다운로드 진행 중</translation>
    </message>
    <message>
        <source>There are %1 downloads in progress.

Are you sure you want to quit?
All active downloads will be cancelled.</source>
        <translation>%1개의 다운로드가 진행 중입니다.

정말 종료할까요?
진행 중인 모든 다운로드가 취소됩니다.</translation>
    </message>
    <message>
        <source>Catalogue unavailable</source>
        <translation>카탈로그를 사용할 수 없음</translation>
    </message>
    <message>
        <source>This build of Sonorift has no token endpoint configured, so it cannot reach the Apple Music catalogue.

To configure one, set SONORIFT_TOKEN_ENDPOINT_URL and SONORIFT_REQUEST_SIGNING_KEY as described in the section &quot;Build settings&quot; of the README.</source>
        <translation>이 Sonorift 빌드에는 토큰 엔드포인트가 설정되어 있지 않아 Apple Music 카탈로그에 연결할 수 없습니다.

설정하려면 README의 &quot;Build settings&quot; 절에 따라 SONORIFT_TOKEN_ENDPOINT_URL와 SONORIFT_REQUEST_SIGNING_KEY를 설정하세요.</translation>
    </message>
    <message>
        <source>The Apple Music catalogue service could not be reached, so no link was resolved. Your links were not checked.

Reason: %1

Check your internet connection and press Start Download again.</source>
        <translation>Apple Music 카탈로그 서비스에 연결할 수 없어 링크를 분석하지 못했습니다. 링크 자체는 확인되지 않았습니다.

원인: %1

인터넷 연결을 확인한 뒤 ‘다운로드 시작’을 다시 누르세요.</translation>
    </message>
    <message>
        <source>Connecting to the catalogue service</source>
        <translation>카탈로그 서비스에 연결하는 중</translation>
    </message>
    <message>
        <source>Getting access to the catalogue, attempt %1 of %2...</source>
        <translation>카탈로그 접근 권한을 받는 중 (%1/%2번째 시도)…</translation>
    </message>
    <message>
        <source>Tracks still converting or waiting: %1.

Start the new batch anyway? They will be cancelled when it starts.</source>
        <translation>변환 중이거나 대기 중인 곡: %1

그래도 새 작업을 시작할까요? 새 작업이 시작되면 이 곡들은 취소됩니다.</translation>
    </message>
    <message>
        <source>%1 of %2 tracks converted; %3 failed</source>
        <translation>%2곡 중 %1곡 변환됨, %3곡 실패</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>버전 %1</translation>
    </message>
    <message>
        <source>Convert your entire music collection with one click!</source>
        <translation>클릭 한 번으로 음악 컬렉션 전체를 변환하세요!</translation>
    </message>
    <message>
        <source>Easily convert any audio format, unlock high-quality sound.</source>
        <translation>모든 오디오 형식을 쉽게 변환하고 고음질 사운드를 즐기세요.</translation>
    </message>
    <message>
        <source>Restart Failed</source>
        <translation>다시 시작 실패</translation>
    </message>
    <message>
        <source>Sonorift could not start again. Please start it yourself: it will open in the language you chose.</source>
        <translation>Sonorift를 다시 시작할 수 없습니다. 직접 실행해 주세요. 선택한 언어로 열립니다.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Cannot write to the output folder: %1</source>
        <translation>출력 폴더에 쓸 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>다운로드 중...</translation>
    </message>
    <message>
        <source>启动 yt-dlp 失败: %1</source>
        <translation>yt-dlp를 시작할 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Processing metadata...</source>
        <translation>메타데이터 처리 중...</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>다운로드 실패</translation>
    </message>
    <message>
        <source>Downloaded file not found</source>
        <translation>다운로드한 파일을 찾을 수 없음</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Download Settings</source>
        <translation>다운로드 설정</translation>
    </message>
    <message>
        <source>Configure the maximum number of concurrent downloads</source>
        <translation>동시에 진행할 최대 다운로드 수를 설정합니다</translation>
    </message>
    <message>
        <source>⚡ Maximum Downloads:</source>
        <translation>⚡ 최대 동시 다운로드:</translation>
    </message>
</context>
<context>
    <name>TrackItemWidget</name>
    <message>
        <source>等待下载…</source>
        <translation>다운로드 대기 중…</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>곡 제목</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>아티스트 이름</translation>
    </message>
    <message>
        <source>Waiting to download...</source>
        <translation>다운로드 대기 중...</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>다운로드 완료</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>다운로드 실패</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>실패</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>下载中…</source>
        <translation>다운로드 중…</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>다운로드</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>대기 중</translation>
    </message>
</context>
<context>
    <name>TrackListWidget</name>
    <message>
        <source>正在加载更多...</source>
        <translation>더 불러오는 중...</translation>
    </message>
    <message>
        <source>✓ 所有数据已加载</source>
        <translation>✓ 모두 불러왔습니다</translation>
    </message>
    <message>
        <source>⏳ 正在加载更多...</source>
        <translation>⏳ 더 불러오는 중...</translation>
    </message>
</context>
<context>
    <name>TrackRowWidget</name>
    <message>
        <source>Form</source>
        <translation>폼</translation>
    </message>
    <message>
        <source>Song Title</source>
        <translation>노래 제목</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>아티스트</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>앨범</translation>
    </message>
    <message>
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>삭제 확인</translation>
    </message>
    <message>
        <source>确定要删除文件吗？
%1</source>
        <translation>파일을 삭제하시겠습니까?
%1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>删除文件失败！</source>
        <translation>파일을 삭제하지 못했습니다.</translation>
    </message>
    <message>
        <source>无法确定要打开的文件夹。</source>
        <translation>열 폴더를 확인할 수 없습니다.</translation>
    </message>
    <message>
        <source>下载完成</source>
        <translation>다운로드 완료</translation>
    </message>
</context>
<context>
    <name>TranscodeWorker</name>
    <message>
        <source>Downloading cover art...</source>
        <translation>커버 아트 다운로드 중...</translation>
    </message>
    <message>
        <source>Converting to %1...</source>
        <translation>%1(으)로 변환 중...</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdateDialog</name>
    <message>
        <source>Updating...</source>
        <translation>업데이트 중...</translation>
    </message>
    <message>
        <source>Preparing update...</source>
        <translation>업데이트 준비 중...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>yt-dlp Update</source>
        <translation>yt-dlp 업데이트</translation>
    </message>
    <message>
        <source>Downloading update... %1%</source>
        <translation>업데이트 다운로드 중... %1%</translation>
    </message>
    <message>
        <source>The program has been updated to the latest version.</source>
        <translation>프로그램이 최신 버전으로 업데이트되었습니다.</translation>
    </message>
    <message>
        <source>Update canceled.</source>
        <translation>업데이트가 취소되었습니다.</translation>
    </message>
    <message>
        <source>Update failed: %1</source>
        <translation>업데이트 실패: %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Network error: </source>
        <translation>네트워크 오류: </translation>
    </message>
    <message>
        <source>Update canceled</source>
        <translation>업데이트가 취소되었습니다</translation>
    </message>
    <message>
        <source>Downloaded update package does not match server version</source>
        <translation>다운로드한 업데이트 패키지가 서버 버전과 일치하지 않습니다</translation>
    </message>
    <message>
        <source>Download stalled</source>
        <translation>다운로드가 멈췄습니다</translation>
    </message>
    <message>
        <source>Download timed out</source>
        <translation>다운로드 시간이 초과되었습니다</translation>
    </message>
    <message>
        <source>Download error: </source>
        <translation>다운로드 오류: </translation>
    </message>
    <message>
        <source>Downloaded update is empty</source>
        <translation>다운로드한 업데이트가 비어 있습니다</translation>
    </message>
    <message>
        <source>MD5 checksum mismatch</source>
        <translation>MD5 체크섬이 일치하지 않습니다</translation>
    </message>
    <message>
        <source>Cannot create update directory: </source>
        <translation>업데이트 폴더를 만들 수 없습니다: </translation>
    </message>
    <message>
        <source>Cannot write: </source>
        <translation>쓸 수 없습니다: </translation>
    </message>
    <message>
        <source>Cannot write complete update: </source>
        <translation>업데이트를 완전히 쓸 수 없습니다: </translation>
    </message>
    <message>
        <source>File in use, will apply on next launch</source>
        <translation>파일이 사용 중입니다. 다음 실행 시 적용됩니다</translation>
    </message>
    <message>
        <source>Cannot replace exe</source>
        <translation>실행 파일을 교체할 수 없습니다</translation>
    </message>
    <message>
        <source>Update package is too large</source>
        <translation>업데이트 패키지가 너무 큽니다</translation>
    </message>
    <message>
        <source>SHA-256 checksum mismatch</source>
        <translation>SHA-256 체크섬이 일치하지 않습니다</translation>
    </message>
</context>
</TS>
